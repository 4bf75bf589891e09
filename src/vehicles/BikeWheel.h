#pragma once
#include "src/vehicles/Wheel.h"

namespace curbside {

// A wheel of a two-wheeler. Its model hangs on the fork or swing arm, which carry its steer and
// suspension travel, so the wheel only spins the model; a knock moves the model with the wheel.
class BikeWheel : public Wheel {
public:
    void LateUpdate() override;
    // The wheel object's displacement, and the same on the model, which is not under the wheel.
    void MoveObject(engine::Vector3 damageVelocity) override;
};

}  // namespace curbside
