#pragma once
#include "engine/core/Reflection.h"

namespace curbside {

// The group a lamp belongs to; CarLighting switches a group at a time.
enum class CarLightType { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4 };
ENGINE_ENUM_NAMES(CarLightType, Main, Brake, TurnLeft, TurnRight, Reverse)

}  // namespace curbside
