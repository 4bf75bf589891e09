#include "src/damage/DamageableObjectData.h"

#include "src/damage/DamageableObject.h"

namespace curbside {

void DamageableObjectData::ApplyDamage() {
    // The part may have been destroyed with a torn-off body part; its pending damage just lapses.
    if (Damage > 0.0f && DamageableObject)
        DamageableObject->SetDamage(Damage);
    Damage = 0.0f;
}

}  // namespace curbside
