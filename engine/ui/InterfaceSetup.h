#pragma once

namespace engine {

class Engine;
class InputSystem;

// Adds input and the interface to the engine: the input system (made current, its map read from
// content/input.json — a missing or broken file is logged and the built-in map used — listening to
// SDL when a window is open, the mouse acting as a finger in mobile mode) and the interface system
// (layout, pointer routing and drawing of the canvases). Call after the platform and renderer are
// installed, so the window exists.
InputSystem& InstallInputAndInterface(Engine& engine);

}  // namespace engine
