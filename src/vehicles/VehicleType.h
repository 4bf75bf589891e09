#pragma once
#include "engine/core/Reflection.h"

namespace curbside {

// What kind of vehicle a template is, for designers and menus; the simulation never branches on it.
enum class VehicleType {
    None = 0,
    Car = 1,
    CarWithTrailer = 2,
    Truck = 3,
    Trailer = 4,
    TruckWithTrailer = 5
};
ENGINE_ENUM_NAMES(VehicleType, None, Car, CarWithTrailer, Truck, Trailer, TruckWithTrailer)

}  // namespace curbside
