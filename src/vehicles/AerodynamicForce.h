#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace curbside {

class VehicleController;

// A speed-dependent push on a vehicle (downforce, drag), placed on a child of the vehicle: the child's
// position is where the force acts and its axes give the force's directions. Full strength is reached
// at MaxSpeed; below it the strength is (speed ÷ MaxSpeed) raised to SpeedExponent — 1 ramps it
// linearly, 2 makes it grow with the square of speed as air does.
class AerodynamicForce : public engine::Behaviour {
public:
    float MaxForvardForce = 0.0f;  ///< along the object's forward axis at full strength (N)
    float MaxUpForce = -1000.0f;   ///< along the object's up axis at full strength, negative pushes down (N)
    float MaxSpeed = 100.0f;       ///< speed of full strength (m/s)
    float SpeedExponent = 1.0f;    ///< shape of the rise to full strength (1 linear, 2 quadratic)

    ENGINE_FIELDS(MaxForvardForce, MaxUpForce, MaxSpeed, SpeedExponent)

    engine::Ref<VehicleController> Vehicle;  ///< the nearest vehicle in the parent chain

    void CheckValues(engine::FieldCheck& check) const override;
    void Awake() override;
    void FixedUpdate() override;

    // The share of full strength at a speed: (speed ÷ maxSpeed) limited to [0, 1], to the exponent.
    static float Strength(float speed, float maxSpeed, float exponent);
};

}  // namespace curbside
