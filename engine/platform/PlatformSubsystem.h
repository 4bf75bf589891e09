#pragma once
#include "engine/core/Subsystem.h"

namespace engine {

// Plugs the SDL application into the frame loop: polls events first thing each frame (quitting the
// engine when the window is closed) and paces frames to the target frame rate at the end.
class PlatformSubsystem : public Subsystem {
public:
    int Order() const override { return -100; }
    void OnBeginFrame() override;
    void OnEndFrame() override;
};

}  // namespace engine
