#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace curbside {

// What a level-flow button of the game scene does when clicked.
enum class GameMenuAction { Pause, Resume, Restart, NextLevel, MainMenu, Skip };
ENGINE_ENUM_NAMES(GameMenuAction, Pause, Resume, Restart, NextLevel, MainMenu, Skip)

// Next to a Button in the game scene's panels: a click runs the chosen operation of the game
// controller.
class GameMenuButton : public engine::Behaviour {
public:
    GameMenuAction Action = GameMenuAction::Resume;
    ENGINE_FIELDS(Action)

    void Start() override;
    void OnDestroy() override;
    // Runs the action on the scene's game controller (the button's click handler).
    void Run() const;

private:
    engine::EventToken token_ = 0;
};

}  // namespace curbside
