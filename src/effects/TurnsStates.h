#pragma once
#include "engine/core/Reflection.h"

namespace curbside {

// What the turn signals do: nothing, blink left, blink right, or blink both (hazard warning).
enum class TurnsStates { Off = 0, Left = 1, Right = 2, Alarm = 3 };
ENGINE_ENUM_NAMES(TurnsStates, Off, Left, Right, Alarm)

}  // namespace curbside
