#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Text.h"

namespace curbside {

// A clickable label that switches the target frame rate between 60 and 30 frames per second. The
// choice lasts for the run only. It needs something its pointer can hit on its own object.
class TargetFrameSwitch : public engine::Behaviour, public engine::IPointerClickHandler {
public:
    engine::Ref<engine::Text> CurrentFpsText;  ///< shows "Max FPS: <rate>"

    ENGINE_FIELDS(CurrentFpsText)

    void Start() override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

    // Frames per second a run starts with: phones save their battery at 30.
    static int StartRate(bool mobile) { return mobile ? 30 : 60; }
    // The rate after a click: 30 from 60, else 60.
    static int Toggled(int fps) { return fps == 60 ? 30 : 60; }

private:
    void Show();
};

}  // namespace curbside
