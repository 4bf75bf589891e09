/*
 * Remembers a part's local position at creation, adds each push to the current one so that pushes
 * accumulate, and returns to the remembered position on restore.
 */
#include "src/damage/MoveableDO.h"

#include "engine/core/Transform.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(MoveableDO)

void MoveableDO::Awake() {
    DamageableObject::Awake();
    InitialPos = transform()->localPosition();
}

void MoveableDO::MoveObject(engine::Vector3 damageVelocity) {
    transform()->SetLocalPosition(transform()->localPosition() + damageVelocity);
}

void MoveableDO::RestoreObject() {
    DamageableObject::RestoreObject();
    transform()->SetLocalPosition(InitialPos);
}

}  // namespace curbside
