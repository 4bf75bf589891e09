#pragma once
#include "engine/math/Vector2.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen as seen in this frame. A finger that lifts is reported once more with phase
// Ended (or Canceled) and is gone the frame after.
struct Touch {
    int fingerId = 0;  ///< Small number, stable while the finger stays down; reused afterwards.
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;        ///< Screen pixels, origin bottom-left, y up.
    Vector2 deltaPosition;   ///< Movement since the previous frame (pixels).
    float deltaTime = 0.0f;  ///< Time since the previous frame the finger was seen (s).
    int tapCount = 1;
};

}  // namespace engine
