/*
 * Ties a button's click to one operation of the game controller: Start subscribes Run with this
 * component as the owner, OnDestroy removes the subscription by that same owner, and Run picks the
 * controller's method from Action.
 */
#include "src/game/GameMenuButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "src/game/GameController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(GameMenuButton)

void GameMenuButton::Start() {
    if (auto* button = GetComponent<engine::Button>())
        token_ = button->onClick.Subscribe([this] { Run(); }, this);
}

void GameMenuButton::OnDestroy() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.UnsubscribeOwner(this);
}

void GameMenuButton::Run() const {
    // Looked up on every click instead of being kept from Start, so a click while there is no
    // controller does nothing.
    GameController* game = GameController::Instance();
    if (!game)
        return;
    switch (Action) {
        case GameMenuAction::Pause:
            game->ShowPauseMenu();
            break;
        case GameMenuAction::Resume:
            game->HidePauseMenu();
            break;
        case GameMenuAction::Restart:
            game->RestartScene();
            break;
        case GameMenuAction::NextLevel:
            game->NextLevel();
            break;
        case GameMenuAction::MainMenu:
            game->MainMenu();
            break;
        case GameMenuAction::Skip:
            game->SkipToNextLevel();
            break;
    }
}

}  // namespace curbside
