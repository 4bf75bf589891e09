#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/ui/Slider.h"

namespace curbside {

// The splash scene's loader: after two seconds on the splash it loads the menu in the background
// while the bar creeps forward.
class Orb_LoadMainMenu : public engine::Behaviour {
public:
    std::string TargetSceneName;        ///< the scene to load (the menu)
    engine::Ref<engine::Slider> slide;  ///< progress bar

    ENGINE_FIELDS(TargetSceneName, slide)

    void Start() override;

    // Seconds the splash stays before the load starts (game time).
    static constexpr float kSplashSeconds = 2.0f;
    // The bar after one step of a load: it creeps by 0.1 while it is at most 1. It shows that
    // something is happening, not how far the load is.
    static float AdvanceBar(float value) { return value <= 1.0f ? value + 0.1f : value; }

private:
    engine::Routine LoadMenuRoutine(std::string sceneName);
};

}  // namespace curbside
