#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

namespace curbside {

// Turns the (kinematic) rigid body on its own object at a steady rate about its own axes: turning
// bars, windmills, turntables.
class RotateRB : public engine::Behaviour {
public:
    engine::Vector3 RotateVelocity;  ///< per Euler axis (degrees per second)

    ENGINE_FIELDS(RotateVelocity)

    engine::Ref<engine::Rigidbody> RB;

    void CheckValues(engine::FieldCheck& check) const override;
    void Awake() override;
    void FixedUpdate() override;
};

}  // namespace curbside
