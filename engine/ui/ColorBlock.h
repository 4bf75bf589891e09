#pragma once
#include "engine/core/Reflection.h"
#include "engine/math/Color.h"

namespace engine {

// The tints a control's graphic takes in each state, multiplied over the graphic's own colour.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};  ///< pointer over it
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};  ///< not interactable
    float colorMultiplier = 1.0f;
    ENGINE_FIELDS(normalColor, highlightedColor, pressedColor, disabledColor, colorMultiplier)
};

}  // namespace engine
