/*
 * Looks up the vehicle above this object once in Awake, then pushes that vehicle's body in each
 * physics step, with a force built in this object's axes and scaled by Strength. Without a vehicle
 * the component removes itself.
 */
#include "src/vehicles/AerodynamicForce.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/math/Mathf.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(AerodynamicForce)

void AerodynamicForce::CheckValues(engine::FieldCheck& check) const {
    check.Range("MaxForvardForce", MaxForvardForce, -1e6, 1e6, "N");
    check.Range("MaxUpForce", MaxUpForce, -1e6, 1e6, "N");
    check.Above("MaxSpeed", MaxSpeed, 0.0, 1e4, "m/s");
    check.Range("SpeedExponent", SpeedExponent, 0.25, 4.0);
}

// At 50 m/s with a maxSpeed of 100 and an exponent of 2, the share is 0.5 and the result 0.25. A
// maxSpeed of zero or less gives full strength instead of a division by zero.
float AerodynamicForce::Strength(float speed, float maxSpeed, float exponent) {
    const float share = engine::Mathf::Clamp01(maxSpeed > 0.0f ? speed / maxSpeed : 1.0f);
    return exponent == 1.0f ? share : std::pow(share, exponent);
}

void AerodynamicForce::Awake() {
    Vehicle = GetComponentInParent<VehicleController>();
    if (!Vehicle) {
        engine::Log::Error("VehicleController not found");
        engine::Destroy(this);
    }
}

void AerodynamicForce::FixedUpdate() {
    VehicleController* vehicle = Vehicle.get();
    engine::Rigidbody* rb = vehicle ? vehicle->RB.get() : nullptr;
    if (!rb)
        return;
    const engine::Vector3 force = transform()->TransformDirection({0.0f, MaxUpForce, MaxForvardForce}) *
                                  Strength(vehicle->CurrentSpeed, MaxSpeed, SpeedExponent);
    // Away from the centre of mass this push also turns the body.
    rb->AddForceAtPosition(force, transform()->position());
}

}  // namespace curbside
