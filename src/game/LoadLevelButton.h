#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace curbside {

class Orb_LoadLevel;

// What a car-preview button of the menu does when clicked.
enum class LoadLevelAction { SelectNextCar, SelectPrevCar, LoadScene };
ENGINE_ENUM_NAMES(LoadLevelAction, SelectNextCar, SelectPrevCar, LoadScene)

// Next to a Button in the menu: a click runs the chosen operation of the menu's scene loader (the
// play button loads TargetSceneName).
class LoadLevelButton : public engine::Behaviour {
public:
    LoadLevelAction Action = LoadLevelAction::SelectNextCar;
    engine::Ref<Orb_LoadLevel> Loader;  ///< the scene loader the click goes to
    std::string TargetSceneName;        ///< the scene LoadScene loads

    ENGINE_FIELDS(Action, Loader, TargetSceneName)

    void Start() override;
    void OnDestroy() override;
    // Runs the action on the loader (the button's click handler).
    void Run();
};

}  // namespace curbside
