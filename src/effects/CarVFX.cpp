/*
 * Emits a car's exhaust, boost and backfire particles and shows engine smoke by the health of the
 * engine part. Awake resolves the car and subscribes to it and to that part; without a car, Update
 * does the base class's work alone. Exhaust and boost are polled per frame, while smoke, backfires
 * and the start-up puff answer events.
 */
#include "src/effects/CarVFX.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "src/effects/VfxRules.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CarVFX)

namespace {
constexpr float kMinEngineLoadForExhaust = 0.1f;
}

void CarVFX::Awake() {
    // 1. The vehicle's creation step.
    VehicleVFX::Awake();
    if (!Ready())
        return;
    // 2. The vehicle seen as a car.
    car_ = dynamic_cast<CarController*>(Vehicle());
    CarController* car = car_.get();
    if (!car) {
        engine::Log::Error("[{0}] VehicleVFX without VehicleController in parent", gameObject()->name());
        SetEnabled(false);
        return;
    }
    // 3. No smoke from a sound engine.
    for (const engine::Ref<engine::ParticleSystem>* smoke :
         {&EngineHealth75Particles, &EngineHealth50Particles, &EngineHealth25Particles})
        if (engine::ParticleSystem* ps = smoke->get())
            ps->gameObject()->SetActive(false);
    // 4. The engine part, when there is one.
    engine_ = car->EngineDamageableObject.get();
    // The part is kept in engine_ so that OnDestroy can unsubscribe from the same one even when
    // the car is gone. Without an engine part the smoke stays off.
    if (DamageableObject* part = engine_.get())
        part->OnChangeHealthAction.Subscribe([this](float change) { OnChangeHealthEngine(change); }, this);
    // 5. Backfires and engine starts.
    car->BackFireAction.Subscribe([this] { OnBackFire(); }, this);
    car->OnStartEngineAction.Subscribe([this](float delay) { OnStartEngine(delay); }, this);
}

void CarVFX::OnDestroy() {
    VehicleVFX::OnDestroy();
    if (DamageableObject* part = engine_.get())
        part->OnChangeHealthAction.UnsubscribeOwner(this);
    if (CarController* car = car_.get()) {
        car->BackFireAction.UnsubscribeOwner(this);
        car->OnStartEngineAction.UnsubscribeOwner(this);
    }
}

void CarVFX::Update() {
    VehicleVFX::Update();
    CarController* car = car_.get();
    if (!car)
        return;
    // One particle per system and frame, so the density follows the frame rate; a load of exactly
    // 0.1 counts.
    if (!ExhaustParticles.empty() && car->EngineLoad >= kMinEngineLoadForExhaust)
        for (const engine::Ref<engine::ParticleSystem>& ps : ExhaustParticles)
            if (ps)
                ps->Emit(1);
    if (car->InBoost && car->CurrentAcceleration > 0.0f)
        for (const engine::Ref<engine::ParticleSystem>& ps : BoostParticles)
            if (ps)
                ps->Emit(1);
}

// Calls SetActive on a real change alone, as health events may repeat the same result.
void CarVFX::SetSmoke(engine::ParticleSystem* smoke, bool active) {
    if (smoke && smoke->gameObject()->activeSelf() != active)
        smoke->gameObject()->SetActive(active);
}

// The amount of change is ignored and the current percentage read instead, so each event sets all
// three smoke states afresh, also when health rises again.
void CarVFX::OnChangeHealthEngine(float changeValue) {
    (void)changeValue;
    const DamageableObject* part = engine_.get();
    if (!part)
        return;
    const EngineSmoke s = VfxRules::SmokeFor(part->HealthPercent());
    SetSmoke(EngineHealth75Particles.get(), s.light);
    SetSmoke(EngineHealth50Particles.get(), s.medium);
    SetSmoke(EngineHealth25Particles.get(), s.heavy);
}

void CarVFX::OnBackFire() {
    for (const engine::Ref<engine::ParticleSystem>& ps : BackFireParticles)
        if (ps)
            ps->Emit(1);
}

void CarVFX::OnStartEngine(float startEngineDellay) {
    if (!ExhaustParticles.empty() && gameObject()->activeInHierarchy())
        StartRoutine(OnStartEngineRoutine(startEngineDellay));
}

// Waits for the first half of the delay and puffs through the second: with 1 s, a 0.5 s pause,
// then about 25 emissions per system at 0.02 s per frame. A delay of 0 emits nothing.
engine::Routine CarVFX::OnStartEngineRoutine(float startEngineDellay) {
    co_await engine::WaitForSeconds{startEngineDellay * 0.5f};
    float timer = startEngineDellay * 0.5f;
    while (timer > 0.0f) {
        for (const engine::Ref<engine::ParticleSystem>& ps : ExhaustParticles)
            if (ps)
                ps->Emit(1);
        co_await engine::NextFrame{};
        timer -= engine::Time::deltaTime();
    }
}

}  // namespace curbside
