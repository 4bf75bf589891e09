#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/render/ParticleSystem.h"
#include "src/damage/DamageableObject.h"
#include "src/effects/VehicleVFX.h"

namespace curbside {

class CarController;

// The car's own effects on top of the vehicle's: exhaust while the engine works, boost flames while
// boosting, a burst from every backfire emitter on a backfire, an exhaust puff while the engine
// starts, and engine smoke that thickens as the engine part loses health (and thins again on a
// restore).
class CarVFX : public VehicleVFX {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> ExhaustParticles;   ///< one per pipe
    std::vector<engine::Ref<engine::ParticleSystem>> BackFireParticles;  ///< backfire emitters
    std::vector<engine::Ref<engine::ParticleSystem>> BoostParticles;     ///< boost emitters
    engine::Ref<engine::ParticleSystem> EngineHealth75Particles;         ///< light smoke
    engine::Ref<engine::ParticleSystem> EngineHealth50Particles;         ///< heavier smoke
    engine::Ref<engine::ParticleSystem> EngineHealth25Particles;         ///< heaviest smoke

    ENGINE_FIELDS_WITH_BASE(VehicleVFX, ExhaustParticles, BackFireParticles, BoostParticles,
                            EngineHealth75Particles, EngineHealth50Particles, EngineHealth25Particles)

    CarController* Car() const { return car_.get(); }

    void OnChangeHealthEngine(float changeValue);
    void OnBackFire();
    void OnStartEngine(float startEngineDellay);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine OnStartEngineRoutine(float startEngineDellay);
    static void SetSmoke(engine::ParticleSystem* smoke, bool active);

    engine::Ref<CarController> car_;
    engine::Ref<DamageableObject> engine_;
};

}  // namespace curbside
