/*
 * Keeps a part's health and reports its changes through events. Initialisation records the
 * starting health, which later serves as the base for the percentage and the value a restore
 * returns to. Damage and Kill both end in the death event followed by DoDeath, the empty hook for
 * subclasses, and both ignore a part that is already dead.
 */
#include "src/damage/DamageableObject.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "src/foundation/ActionExtentions.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(DamageableObject)

namespace {
// health / initial health limited to [0, 1]; a part that started without health reads as 0, not NaN.
float Percent(float health, float initHealth) {
    const float p = health / initHealth;
    if (!(p > 0.0f))
        return 0.0f;
    return p < 1.0f ? p : 1.0f;
}
}  // namespace

engine::MeshFilter* DamageableObject::MeshHolder() {
    if (!meshHolder_)
        meshHolder_ = GetComponent<engine::MeshFilter>();
    return meshHolder_.get();
}

void DamageableObject::Awake() {
    InitDamageObject();
    localCenterPoint_ = CalculateLocalCenterPoint();
}

void DamageableObject::InitDamageObject() {
    // A repeated call would otherwise take worn health as the starting value.
    if (isInited_)
        return;
    isInited_ = true;
    initHealth_ = Health;
    healthPercent_ = 1.0f;
}

engine::Vector3 DamageableObject::CalculateLocalCenterPoint() {
    if (localCenterComputed_)
        return localCenterPoint_;
    // Set before the lookups, so a part without mesh vertices is not searched again either.
    localCenterComputed_ = true;
    engine::MeshFilter* holder = MeshHolder();
    // The shared mesh is the undeformed asset, so the centre does not drift as the body dents.
    const engine::Mesh* mesh = holder ? holder->sharedMesh().get() : nullptr;
    if (!mesh)
        return engine::Vector3::zero();
    const auto& vertices = mesh->vertices();
    if (vertices.empty())
        return engine::Vector3::zero();
    engine::Vector3 sum{};
    for (const engine::Vector3& v : vertices) sum += v;
    return sum / static_cast<float>(vertices.size());
}

float DamageableObject::GetClampedDamage(float damage) const {
    if (!(damage > 0.0f))  // also NaN
        return 0.0f;
    return damage > MaxDamage ? MaxDamage : damage;
}

void DamageableObject::SetDamage(float damage) {
    if (std::isnan(damage)) {
        // Health that became NaN could never reach 0 again: the part would be indestructible.
        engine::Log::Error("[{0}] DamageableObject: damage is not a number; ignored", gameObject()->name());
        return;
    }
    damage = GetClampedDamage(damage);
    if (Health <= 0.0f)
        return;
    Health -= damage;
    healthPercent_ = Percent(Health, initHealth_);
    // Health may drop below zero: a hit of 130 on 100 leaves -30 and reports -130, and a later
    // restore reports +130, so the reported changes still balance.
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -damage);
    // Health is read again after the handlers have run, so one that restores the part here
    // prevents the death.
    if (Health <= 0.0f) {
        ActionExtentions::SafeInvoke(OnDeathAction);
        DoDeath();
    }
}

void DamageableObject::Kill() {
    if (Health <= 0.0f)
        return;
    // Raised before the fields are cleared, so handlers still see the old health, unlike in
    // SetDamage.
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -Health);
    healthPercent_ = 0.0f;
    Health = 0.0f;
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
}

void DamageableObject::DoDeath() {}

void DamageableObject::RestoreObject() {
    const float change = initHealth_ - Health;
    if (change == 0.0f)
        return;
    // Health above zero lets the part take damage and die again.
    Health = initHealth_;
    healthPercent_ = 1.0f;
    ActionExtentions::SafeInvoke(OnChangeHealthAction, change);
}

}  // namespace curbside
