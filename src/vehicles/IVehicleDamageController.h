#pragma once

namespace curbside {

// What a vehicle needs from the damage model on its root object: a way to repair everything it
// dented, moved or broke. The damage controller implements it; the vehicle finds it by this
// interface so the vehicle code does not depend on the whole damage model.
class IVehicleDamageController {
public:
    virtual ~IVehicleDamageController() = default;
    // Body meshes, parts and health back to how they started.
    virtual void RestoreCar() = 0;
};

}  // namespace curbside
