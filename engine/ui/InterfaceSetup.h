#pragma once

namespace engine {

class Engine;
class InputSystem;

// Adds input and the interface to the engine: the input system (made current, its map read from the
// player's saved bindings in the data folder when there are any, else from content/input.json — a
// broken file is logged and the next one in that order used, down to the built-in map — listening to
// SDL when a window is open, the mouse acting as a finger in mobile mode) and the interface system
// (layout, pointer routing and drawing of the canvases). Call after the platform and renderer are
// installed, so the window exists.
InputSystem& InstallInputAndInterface(Engine& engine);

}  // namespace engine
