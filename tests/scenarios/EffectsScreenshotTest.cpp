// The car effects drawn through OpenGL on the proving ground: a coupe after a crash into the wall
// with its engine smoking, and its exhaust flaming on a backfire. Needs a display: ctest runs it under
// xvfb-run with the "display" label.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "src/damage/DamageableObject.h"
#include "src/damage/VehicleDamageController.h"
#include "src/effects/CarVFX.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/ProvingGroundShotFixture.h"

namespace curbside {
namespace {

class EffectsScreenshot : public scenarios::ProvingGroundShot {};

// Crashed hard enough to smoke: the engine part below a quarter of its health shows the medium and
// the heavy smoke; after a restore the smoke is gone.
TEST_F(EffectsScreenshot, ACrashedCoupesEngineSmokesUntilRestored) {
    engine::GameObject* go = PlaceCar("SportsCoupe", {145, 0.05f, 150});
    ASSERT_NE(go, nullptr);
    auto* car = go->GetComponent<CarController>();
    auto* damage = go->GetComponent<VehicleDamageController>();
    DamageableObject* part = car->EngineDamageableObject.get();
    ASSERT_NE(part, nullptr);
    engine_->RunFrames(50);
    RamTheWall(*car, 2.2f);
    if (part->HealthPercent() > 0.2f)
        part->SetDamage(part->Health - 0.2f * part->InitHealth());  // the shot must show a dying engine
    BackOff(*car);
    engine_->RunFrames(90);  // the smoke builds up

    const engine::Vector3 nose = go->transform()->TransformPoint({0, 0.8f, 1.6f});
    ShotCamera(50, nose + engine::Vector3(-5.0f, 2.2f, 1.5f), nose + engine::Vector3(0, 0.9f, -0.4f));
    engine_->RunFrames(2);
    auto* vfx = go->GetComponentInChildren<CarVFX>();
    ASSERT_NE(vfx, nullptr);
    EXPECT_TRUE(vfx->EngineHealth25Particles->gameObject()->activeSelf());
    EXPECT_TRUE(vfx->EngineHealth50Particles->gameObject()->activeSelf());
    EXPECT_GT(vfx->EngineHealth25Particles->particleCount(), 10);
    ASSERT_TRUE(Shoot("effects_engine_smoke.png"));

    RestoreAtOnce(*damage);
    EXPECT_FALSE(vfx->EngineHealth25Particles->gameObject()->activeSelf());
    EXPECT_FALSE(vfx->EngineHealth50Particles->gameObject()->activeSelf());
}

// A backfire seen from behind: a flame from each pipe.
TEST_F(EffectsScreenshot, ABackfireFlamesFromBothPipes) {
    engine::GameObject* go = PlaceCar("SportsCoupe", {20, 0.05f, 20});
    ASSERT_NE(go, nullptr);
    auto* car = go->GetComponent<CarController>();
    engine_->RunFrames(40);
    const engine::Vector3 tail = go->transform()->TransformPoint({0, 0.4f, -2.2f});
    ShotCamera(40, tail + engine::Vector3(1.6f, 0.9f, -4.2f), tail);
    engine_->RunFrames(1);
    car->BackFireAction.SafeInvoke();
    engine_->RunFrames(2);
    auto* vfx = go->GetComponentInChildren<CarVFX>();
    ASSERT_NE(vfx, nullptr);
    for (const auto& flame : vfx->BackFireParticles) EXPECT_EQ(flame->particleCount(), 1);
    ASSERT_TRUE(Shoot("effects_backfire.png"));
}

}  // namespace
}  // namespace curbside
