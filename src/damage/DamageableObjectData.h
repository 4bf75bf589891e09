#pragma once
#include "engine/core/Ref.h"
#include "src/damage/DamageableObject.h"

namespace curbside {

// Pending damage of one part during a damage batch. Several contacts may reach the same part in one
// batch; only the hardest of them counts, so a scrape of many small contacts does not add up.
struct DamageableObjectData {
    engine::Ref<curbside::DamageableObject> DamageableObject;
    float Damage = 0.0f;  ///< largest damage collected since the last apply

    DamageableObjectData() = default;
    explicit DamageableObjectData(curbside::DamageableObject* part) : DamageableObject(part) {}

    void TrySetMaxDamage(float damage) {
        if (damage > Damage)
            Damage = damage;
    }
    // Hands the collected damage to the part and starts a new batch.
    void ApplyDamage();
};

}  // namespace curbside
