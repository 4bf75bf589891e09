#pragma once
#include <limits>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"

namespace engine {
class MeshFilter;
}

namespace curbside {

// A part of a vehicle that collisions wear down: the engine, a wheel, a glass pane, a lamp. Damage
// lowers Health; at zero or below the part dies once and its subclass shows it. A restore brings the
// part back to the health it started with.
class DamageableObject : public engine::Behaviour {
public:
    float Health = 100.0f;  ///< current health; its value at initialisation becomes InitHealth
    float MaxDamage = std::numeric_limits<float>::infinity();  ///< largest damage one hit applies

    engine::Event<float> OnChangeHealthAction;  ///< signed change: negative for damage, positive for repair
    engine::Event<> OnDeathAction;

    ENGINE_FIELDS(Health, MaxDamage)

    bool IsInited() const { return isInited_; }
    float InitHealth() const { return initHealth_; }
    float HealthPercent() const { return healthPercent_; }  ///< 0..1
    engine::Vector3 LocalCenterPoint() const { return localCenterPoint_; }
    bool IsDead() const { return Health <= 0.0f; }
    // The mesh holder on this part's own object, or null; looked up again while the cached one is gone.
    engine::MeshFilter* MeshHolder();

    // Creation step: initialise once, then remember where the part's geometry is centred.
    void Awake() override;
    virtual void InitDamageObject();
    virtual void SetDamage(float damage);
    virtual void DoDeath();
    virtual void RestoreObject();

    // Mean of the shared mesh's vertices in the part's local space; computed on the first call only.
    engine::Vector3 CalculateLocalCenterPoint();
    float GetClampedDamage(float damage) const;
    // Takes all remaining health at once (a part torn off with what is mounted on it).
    void Kill();

protected:
    bool isInited_ = false;
    float initHealth_ = 0.0f;
    float healthPercent_ = 0.0f;

private:
    bool localCenterComputed_ = false;
    engine::Ref<engine::MeshFilter> meshHolder_;
    engine::Vector3 localCenterPoint_{};
};

}  // namespace curbside
