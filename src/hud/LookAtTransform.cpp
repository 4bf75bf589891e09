/*
 * Turns an object towards its target in LateUpdate, working in the parent's space throughout and
 * doing nothing when the target or the parent is missing.
 */
#include "src/hud/LookAtTransform.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(LookAtTransform)

engine::Quaternion LookAtTransform::LocalLook(engine::Vector3 localDirection, engine::Vector3 offset) {
    // With the offset on the right of the product, its angles turn about the axes of the rotation
    // that already looks along the direction.
    return engine::Quaternion::LookRotation(localDirection, engine::Vector3::up()) * engine::Quaternion::Euler(offset);
}

void LookAtTransform::LateUpdate() {
    engine::Transform* target = TargetTransform.get();
    engine::Transform* parent = transform()->parent();
    if (!target || !parent)
        return;
    const engine::Vector3 direction =
        parent->InverseTransformDirection(target->position() - transform()->position()) + LocalPositionOffset;
    transform()->SetLocalRotation(LocalLook(direction, RotationOffset));
}

}  // namespace curbside
