#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"

namespace curbside {

// Shows the frame rate in the text on its own object, refreshed every UpdateTime seconds of game
// time (so it stands still while the game is paused).
class FPSCounter : public engine::Behaviour {
public:
    float UpdateTime = 0.3f;  ///< s of game time between refreshes

    ENGINE_FIELDS(UpdateTime)

    engine::Ref<engine::Text> Text;  ///< found at start-up
    int FpsCount = 0;                ///< frames counted
    float Timer = 0.0f;              ///< s counted

    void Start() override;
    void LateUpdate() override;
};

}  // namespace curbside
