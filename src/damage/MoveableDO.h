#pragma once
#include "engine/math/Vector3.h"
#include "src/damage/DamageableObject.h"

namespace curbside {

// A damageable part that impacts also push out of place (a bumper, a wheel); a restore puts it back.
class MoveableDO : public DamageableObject {
public:
    // Creation step: the base's, then the resting place to return to.
    void Awake() override;
    // Moves the part by a displacement already expressed in its parent's frame.
    virtual void MoveObject(engine::Vector3 damageVelocity);
    void RestoreObject() override;

protected:
    engine::Vector3 InitialPos;  ///< local position at creation
};

}  // namespace curbside
