/*
 * Looks up the rigid body once in Awake, then turns it a little further from its current rotation
 * in each physics step.
 */
#include "src/vehicles/RotateRB.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(RotateRB)

void RotateRB::CheckValues(engine::FieldCheck& check) const {
    check.Range("RotateVelocity", RotateVelocity, -1e5, 1e5, "degrees/s");
}

void RotateRB::Awake() {
    RB = GetComponent<engine::Rigidbody>();
    if (!RB) {
        engine::Log::Error("[{0}.RotateRB] Without Rigidbody", gameObject()->name());
        engine::Destroy(this);
    }
}

void RotateRB::FixedUpdate() {
    // Multiplying on the right turns about the body's own axes; 90 degrees/s with a 0.02 s step
    // adds 1.8 degrees.
    if (engine::Rigidbody* rb = RB.get())
        rb->MoveRotation(rb->rotation() * engine::Quaternion::Euler(RotateVelocity * engine::Time::fixedDeltaTime()));
}

}  // namespace curbside
