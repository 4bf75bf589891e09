/*
 * Applies ComPos to the rigid body once in Awake; there is no per-step work, so changing ComPos
 * afterwards does not move the centre of mass.
 */
#include "src/vehicles/SetCOMRB.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(SetCOMRB)

void SetCOMRB::CheckValues(engine::FieldCheck& check) const {
    check.Range("ComPos", ComPos, -100.0, 100.0, "m");
}

void SetCOMRB::Awake() {
    if (auto* rb = GetComponent<engine::Rigidbody>()) {
        rb->SetCenterOfMass(ComPos);
        return;
    }
    // Reached only without a body, when the component has nothing to act on.
    engine::Log::Error("[{0}.SetCOMRB] Without Rigidbody", gameObject()->name());
    engine::Destroy(this);
}

}  // namespace curbside
