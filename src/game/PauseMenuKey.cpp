/*
 * Off mobile, a press of Escape toggles the pause menu according to whether the game is already
 * paused, unless the settings screen claims the key or there is no game controller to ask.
 */
#include "src/game/PauseMenuKey.h"

#include "engine/platform/Platform.h"
#include "src/game/GameController.h"
#include "src/game/SettingsScreen.h"
#include "src/player/InputHelper.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(PauseMenuKey)

void PauseMenuKey::Update() {
    if (engine::Platform::IsMobile() || !InputHelper::EscapeWasPresed())
        return;
    if (SettingsScreen::OwnsEscape())
        return;  // Escape steps back out of the settings screen first
    GameController* game = GameController::Instance();
    if (!game)
        return;
    if (game->IsPaused())
        game->HidePauseMenu();
    else
        game->ShowPauseMenu();
}

}  // namespace curbside
