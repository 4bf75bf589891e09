#pragma once
#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keycode.h>

#include "engine/input/GamepadAxis.h"
#include "engine/input/KeyCode.h"

namespace engine {

// SDL's names for keys and gamepad controls in ours. Unknown ones map to KeyCode::None / -1.
KeyCode KeyCodeFromSdl(SDL_Keycode sym);
// Index of the joystick button (KeyCode::JoystickButtonN) for a game controller button.
int JoystickButtonFromSdl(SDL_GameControllerButton button);
// -1 for axes we do not read.
int GamepadAxisFromSdl(SDL_GameControllerAxis axis);
// Mouse button index (0 left, 1 right, 2 middle, 3/4 side) for SDL's button number; -1 when unknown.
int MouseButtonFromSdl(int sdlButton);

}  // namespace engine
