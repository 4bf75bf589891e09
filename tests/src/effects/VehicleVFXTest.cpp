/*
 * Drives a car with skid marks, wheel particles, engine smoke, exhaust and impact effects, and
 * checks when each appears, where, and when it goes away. Set-up starts the engine and registers
 * two grounds with their own particle systems; a test then adds floor and obstacles and calls
 * BuildEffectsCar if it needs the car. Some effects arise from real driving, others are triggered
 * by direct calls, and the formulas in VfxRules are checked as plain functions. The particle
 * systems do not emit by themselves unless a test says so, so a particle count shows what the
 * effect code did.
 */
#include "src/effects/CarVFX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/LogCapture.h"
#include "engine/render/Camera.h"
#include "src/effects/VfxRules.h"
#include "src/foundation/ObjectGroundEntity.h"
#include "tests/src/vehicles/CarTestRig.h"

namespace curbside::testing {
namespace {

using engine::ParticleSystem;

// Returns a stopped system with no emission rate, so particles appear only when something else
// emits them. The 2 s lifetime is 100 frames, longer than the short waits before a count, and the
// high particle limit keeps a cap from distorting it.
engine::ParticleSystem* MakeSystem(engine::Transform* parent, const std::string& name, float startSize = 0.5f) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->looping = false;
    ps->emissionRate = 0;
    ps->startSize = startSize;
    ps->startLifetime = 2;
    ps->maxParticles = 100000;
    ps->Stop(false, true);  // it may have started already, created on an active object
    return ps;
}

// The rig car with a CarVFX child, on asphalt and sand configured with their own particle systems, in
// front of a camera so the car counts as visible.
class VehicleVFXTest : public CarTest {
protected:
    // Starts the engine itself instead of calling CarTest::SetUp, so no floor exists yet. Each
    // test lays its own before building the car.
    void SetUp() override {
        engine_ = testsupport::StartHeadlessEngine(kDt);
        engine::GameObject* gd = engine::GameObject::Create("GroundDetection");
        // Kept inactive while the configs are filled in, so the registry comes alive with both
        // grounds and their systems already in place.
        gd->SetActive(false);
        auto* registry = gd->AddComponent<GroundDetection>();
        asphaltSmoke_ = MakeSystem(gd->transform(), "AsphaltSmoke", 2.0f);
        sandIdle_ = MakeSystem(gd->transform(), "SandIdle");
        sandSlip_ = MakeSystem(gd->transform(), "SandSlip");
        GroundConfig asphalt;
        asphalt.GroundType = GroundType::Asphalt;
        asphalt.WheelStiffness = 1.0f;
        // Asphalt gets no idle particles, so only slipping wheels can raise anything from it,
        // while sand has both kinds.
        asphalt.SlipParticles = asphaltSmoke_;
        GroundConfig sand;
        sand.GroundType = GroundType::Sand;
        sand.WheelStiffness = 0.5f;
        sand.IdleParticles = sandIdle_;
        sand.SlipParticles = sandSlip_;
        registry->Configs = {asphalt, sand};
        gd->SetActive(true);

        engine::GameObject* cam = engine::GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 6, -18});
        cam->transform()->LookAt({0, 0, 10});
        cam->AddComponent<engine::Camera>()->SetFarClipPlane(500);
    }

    void BuildEffectsCar(RigOptions o = {}) {
        rig_ = BuildCar(o, [this](RigCar& r) {
            fx_ = engine::GameObject::Create("Effects", r.root->transform());
            auto* trail = engine::GameObject::Create("SkidMark", fx_->transform())->AddComponent<engine::TrailRenderer>();
            // One second is 50 frames; the tests wait 55 or 60 for a released mark to fade.
            trail->time = 1.0f;
            trail->alignment = engine::TrailAlignment::Ground;
            vfx_ = fx_->AddComponent<CarVFX>();
            vfx_->TrailRef = trail;
            for (const char* n : {"ExhaustL", "ExhaustR"}) vfx_->ExhaustParticles.emplace_back(MakeSystem(fx_->transform(), n));
            for (const char* n : {"BackfireL", "BackfireR"}) vfx_->BackFireParticles.emplace_back(MakeSystem(fx_->transform(), n));
            smoke75_ = MakeSystem(fx_->transform(), "Smoke75");
            smoke50_ = MakeSystem(fx_->transform(), "Smoke50");
            smoke25_ = MakeSystem(fx_->transform(), "Smoke25");
            vfx_->EngineHealth75Particles = smoke75_;
            vfx_->EngineHealth50Particles = smoke50_;
            vfx_->EngineHealth25Particles = smoke25_;
            engine_part_ = engine::GameObject::Create("Engine", r.root->transform())->AddComponent<DamageableObject>();
            // Assigned inside the callback, so the car has its damageable engine before BuildCar
            // returns.
            r.car->EngineDamageableObject = engine_part_;
        });
    }

    // Gives a box collider its own ground type through the entity on the same object, which is how
    // wheels standing on it can get sand instead of asphalt.
    static engine::GameObject* Sand(engine::Vector3 centre, engine::Vector3 size) {
        engine::GameObject* g = engine::GameObject::Create("Sand");
        g->transform()->SetPosition(centre);
        g->AddComponent<engine::BoxCollider>()->SetSize(size);
        g->AddComponent<ObjectGroundEntity>()->GroundType = GroundType::Sand;
        return g;
    }

    // Up to speed, then a handbrake turn: the rear wheels slide.
    void Slide() {
        rig_.control->acceleration = 1;
        Frames(110);
        rig_.control->acceleration = 0;
        // Handbrake and steering stay applied when the method returns, and no frame has run with
        // them yet. The caller has to run the frames in which the car slides.
        rig_.control->handBrake = true;
        rig_.control->horizontal = 1;
    }

    RigCar rig_;
    engine::GameObject* fx_ = nullptr;
    CarVFX* vfx_ = nullptr;
    DamageableObject* engine_part_ = nullptr;
    ParticleSystem *asphaltSmoke_ = nullptr, *sandIdle_ = nullptr, *sandSlip_ = nullptr;
    ParticleSystem *smoke75_ = nullptr, *smoke50_ = nullptr, *smoke25_ = nullptr;
};

TEST_F(VehicleVFXTest, SkidMarksOnlyUnderSlidingWheelsAndClearedOnReset) {
    Ground();
    BuildEffectsCar();
    EXPECT_FALSE(vfx_->TrailRef->gameObject()->activeSelf()) << "the template mark is only copied";
    ASSERT_NE(vfx_->ParentForEffects(), nullptr);
    EXPECT_EQ(vfx_->ParentForEffects()->gameObject()->name(), "Effects for Car");
    EXPECT_EQ(vfx_->ParentForEffects()->parent()->gameObject()->name(), "Effects Holder");

    Frames(30);
    for (Wheel* w : rig_.wheels) EXPECT_EQ(vfx_->ActiveTrail(w), nullptr) << "standing wheels draw nothing";

    Slide();
    int slidingFrames = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        for (Wheel* w : rig_.wheels) {
            // The mark must exist exactly when the wheel slips and touches the ground, checked for
            // every wheel in each frame. That catches a mark that outlives its slide as well as
            // one that is missing.
            const bool sliding = (w->HasForwardSlip() || w->HasSideSlip()) && w->IsGrounded();
            EXPECT_EQ(vfx_->ActiveTrail(w) != nullptr, sliding) << "frame " << i;
            if (engine::TrailRenderer* t = vfx_->ActiveTrail(w)) {
                ++slidingFrames;
                // The mark is meant to run 0.05 m above the contact point, and the tolerance
                // allows from 0.01 m below it to 0.11 m above.
                EXPECT_LT(std::fabs(t->transform()->position().y - (w->Hit.point.y + 0.05f)), 0.06f)
                    << "the mark runs just above the ground";
            }
        }
    }
    // Counts wheel-frames, not frames: two wheels sliding for 11 frames make 22. Without this
    // floor the height check could pass with no mark ever drawn.
    ASSERT_GT(slidingFrames, 20) << "the handbrake turn slides";
    const int made = vfx_->TrailCount();
    EXPECT_GE(made, 2);

    const int freeBefore = vfx_->FreeTrailCount();
    // No frame runs between the reset and the checks, so the marks must be let go within the call,
    // and the free count must not rise yet.
    rig_.root->GetComponent<CarController>()->ResetVehicle();
    for (Wheel* w : rig_.wheels) EXPECT_EQ(vfx_->ActiveTrail(w), nullptr) << "a reset lets every mark go";
    EXPECT_EQ(vfx_->FreeTrailCount(), freeBefore) << "released marks fade where they were drawn first";
    Frames(60);  // the marks' 1 s
    EXPECT_EQ(vfx_->FreeTrailCount(), made) << "made " << made;
}

TEST_F(VehicleVFXTest, AReleasedMarkReturnsToThePoolOnlyAfterItHasFaded) {
    Ground();
    // With the engine off the car stands and no wheel slides by itself, so the marks come only
    // from the UpdateTrail calls below.
    BuildEffectsCar(RigOptions{.engineOn = false});
    Frames(2);
    Wheel& w = *rig_.wheels[RL];
    vfx_->UpdateTrail(w, true);
    engine::TrailRenderer* first = vfx_->ActiveTrail(&w);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform()->parent(), w.transform()) << "the mark moves with its wheel";
    vfx_->UpdateTrail(w, false);
    EXPECT_EQ(vfx_->ActiveTrail(&w), nullptr);
    EXPECT_EQ(first->transform()->parent(), vfx_->ParentForEffects()) << "and stays behind once let go";
    EXPECT_TRUE(first->gameObject()->activeSelf());

    // 10 frames are 0.2 s of the mark's 1 s, so the first copy is still fading and cannot be
    // reused.
    Frames(10);
    vfx_->UpdateTrail(w, true);  // sliding again before the first has faded: a new copy
    EXPECT_NE(vfx_->ActiveTrail(&w), first);
    EXPECT_EQ(vfx_->TrailCount(), 2);
    vfx_->UpdateTrail(w, false);
    // 55 frames are 1.1 s, enough for the second mark; the first was released earlier and is back
    // as well.
    Frames(55);
    EXPECT_EQ(vfx_->FreeTrailCount(), 2);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    vfx_->UpdateTrail(w, true);  // now from the pool
    EXPECT_EQ(vfx_->TrailCount(), 2);
    EXPECT_EQ(vfx_->FreeTrailCount(), 1);
}

TEST_F(VehicleVFXTest, WheelParticlesFollowTheGroundUnderEachWheel) {
    Ground();
    // A sand strip under the left wheels only.
    Sand({-0.8f, -0.499f, 0}, {0.6f, 1, 60});
    BuildEffectsCar();
    rig_.control->acceleration = 0.4f;
    Frames(60);
    // Coasting, no wheel slips: only the sand shows.
    rig_.control->acceleration = 0;
    // Throws away whatever the wheels raised while pulling away, so the next count comes from
    // coasting alone.
    for (ParticleSystem* ps : {asphaltSmoke_, sandIdle_, sandSlip_}) ps->Clear();
    Frames(30);
    EXPECT_GT(sandIdle_->particleCount(), 0) << "rolling on sand kicks up its idle dust";
    // Where this frame's particles leave from (they drift off with the car afterwards).
    for (ParticleSystem* ps : {asphaltSmoke_, sandIdle_, sandSlip_}) ps->Clear();
    Frames(1);
    for (ParticleSystem* ps : {sandIdle_, sandSlip_})
        for (const engine::Particle& p : ps->particles()) {
            EXPECT_LT(p.position.x, -0.4f) << "sand only from the wheels on the sand";
            // The sand systems start at 0.5 m, which even at full strength stays under a metre, so
            // this depends on the lower bound in WheelParticleSize.
            EXPECT_GE(p.size, 1.0f) << "no wheel particle starts below 1 m";
        }
    // With no asphalt smoke there is nothing to check here; that smoke appears at all is demanded
    // after the slide.
    for (const engine::Particle& p : asphaltSmoke_->particles())
        EXPECT_GT(p.position.x, 0.4f) << "asphalt only from the wheels on the asphalt";
    sandIdle_->Clear();
    Slide();
    Frames(30);
    EXPECT_GT(asphaltSmoke_->particleCount(), 0) << "sliding on asphalt smokes";
}

TEST_F(VehicleVFXTest, WheelEffectStrengthFollowsTheGroundConfig) {
    struct Case {
        bool speedDep, tempDep;
        float r, vehicleSpeed, rimSpeed, temperature, want;
    } cases[] = {
        {false, false, 0.5f, 0, 0, 0, 0.5f},         // neither: the random draw alone
        {true, false, 1.0f, 15, 0, 0, 0.5f},         // half of 30 m/s
        {true, false, 1.0f, 3, 45, 0, 1.0f},         // a spinning wheel counts by its tread
        {false, true, 1.0f, 0, 0, 0.25f, 0.25f},     // cold tyres barely smoke
        {true, true, 0.8f, 30, 0, 0.5f, 0.4f},
    };
    // The strength is the random draw times a speed factor and a temperature factor, each only if
    // the ground asks for it. The speed factor is the larger of vehicle and rim speed over 30, at
    // most 1: 3 and 45 give 1. The last case is 0.8 * 1 * 0.5 = 0.4.
    for (const Case& c : cases) {
        GroundConfig g;
        g.SpeedDependent = c.speedDep;
        g.TemperatureDependent = c.tempDep;
        EXPECT_NEAR(VfxRules::WheelEffectStrength(c.r, g, c.vehicleSpeed, c.rimSpeed, c.temperature), c.want, 1e-6f);
    }
    // Rim speed is pi * radius * rpm / 30, here about 31.4 m/s.
    EXPECT_NEAR(VfxRules::RimSpeed(0.3f, 1000), 3.14159265f * 0.3f * 1000 / 30, 1e-3f);
    // 0.1 * 2 = 0.2 is raised to the minimum of 1, while 0.9 * 4 = 3.6 passes unchanged.
    EXPECT_EQ(VfxRules::WheelParticleSize(0.1f, 2.0f), 1.0f);
    EXPECT_EQ(VfxRules::WheelParticleSize(0.9f, 4.0f), 3.6f);
}

TEST_F(VehicleVFXTest, EngineSmokeGrowsAsTheEngineHealthFalls) {
    Ground();
    BuildEffectsCar();
    Frames(1);
    EXPECT_FALSE(smoke75_->gameObject()->activeSelf()) << "no smoke from a sound engine";
    struct Case {
        float health;
        bool light, medium, heavy;
    } cases[] = {{80, false, false, false}, {60, true, false, false}, {30, false, true, false},
                 {20, false, true, true}, {0, false, true, true}};
    for (const Case& c : cases) {
        // The damage dealt is the gap from the current health to the wanted one, 20 to go from 80
        // to 60, so the cases must run from high to low. The smoke is checked without a frame in
        // between, so it has to react to the damage itself.
        engine_part_->SetDamage(engine_part_->Health - c.health);
        EXPECT_EQ(smoke75_->gameObject()->activeSelf(), c.light) << c.health;
        EXPECT_EQ(smoke50_->gameObject()->activeSelf(), c.medium) << c.health;
        EXPECT_EQ(smoke25_->gameObject()->activeSelf(), c.heavy) << c.health;
    }
    engine_part_->RestoreObject();
    EXPECT_FALSE(smoke50_->gameObject()->activeSelf()) << "a restore clears the smoke";
    EXPECT_FALSE(smoke25_->gameObject()->activeSelf());
}

TEST_F(VehicleVFXTest, ExhaustBackfireAndEngineStartBursts) {
    Ground();
    BuildEffectsCar(RigOptions{.engineOn = false});
    Frames(5);
    ParticleSystem* exhaust = vfx_->ExhaustParticles[0].get();
    EXPECT_EQ(exhaust->particleCount(), 0) << "an engine that is off puffs nothing";

    rig_.car->BackFireAction.SafeInvoke();
    for (const auto& b : vfx_->BackFireParticles) EXPECT_EQ(b->particleCount(), 1);

    vfx_->OnStartEngine(0.0f);
    Frames(1);
    EXPECT_EQ(exhaust->particleCount(), 0) << "a start without delay emits nothing";
    // A 1 s start is 50 frames and puffing begins halfway, at frame 25. Frame 20 is still before
    // that and frame 30 after it.
    vfx_->OnStartEngine(1.0f);
    Frames(20);
    EXPECT_EQ(exhaust->particleCount(), 0) << "nothing in the first half of the start";
    Frames(10);
    EXPECT_GT(exhaust->particleCount(), 0);
    const int after = exhaust->particleCount();
    // Half the delay is 25 frames, plus one for rounding.
    EXPECT_LE(after, 26) << "one puff per frame, for half the delay";
}

TEST_F(VehicleVFXTest, ImpactEffectsPickByLayerAndMeasure) {
    Ground();
    BuildEffectsCar();
    ParticleSystem* fallback = MakeSystem(fx_->transform(), "Default");
    ParticleSystem* soft = MakeSystem(fx_->transform(), "Soft");
    ParticleSystem* hard = MakeSystem(fx_->transform(), "Hard");
    vfx_->DefaultCollisionParticles = fallback;
    // Each entry holds the particles, a layer mask and a range that includes its minimum but not
    // its maximum. Layer 4 at 2 lies below the hard entry's range and is not in the soft one's
    // mask, so the default is used, as it is for layer 3 at 100.
    vfx_->CollisionParticlesList = {{soft, 1 << 3, 0, 5}, {hard, (1 << 3) | (1 << 4), 5, 100}};
    EXPECT_EQ(vfx_->GetParticlesForCollision(3, 2), soft);
    EXPECT_EQ(vfx_->GetParticlesForCollision(3, 5), hard) << "the band's top is open";
    EXPECT_EQ(vfx_->GetParticlesForCollision(4, 2), fallback);
    EXPECT_EQ(vfx_->GetParticlesForCollision(4, 50), hard);
    EXPECT_EQ(vfx_->GetParticlesForCollision(3, 100), fallback);

    EXPECT_NEAR(VfxRules::ImpactMeasure({10, 0, 0}, {1, 0, 0}), 10, 1e-5f);
    // Only the part of the velocity along the normal counts: 10 * 0.6 = 6.
    EXPECT_NEAR(VfxRules::ImpactMeasure({10, 0, 0}, {0.6f, 0.8f, 0}), 6, 1e-5f) << "glancing counts less";
    EXPECT_EQ(VfxRules::ImpactMeasure({0, 0, 0}, {1, 0, 0}), 0);
    // 0.5 is too slow to count even against something fixed. Against a moving body the velocity
    // difference decides: 3 is too little, 6 is enough.
    EXPECT_FALSE(VfxRules::ScrapeCounts(0.5f, false, {}, {}));
    EXPECT_TRUE(VfxRules::ScrapeCounts(3, false, {3, 0, 0}, {}));
    EXPECT_FALSE(VfxRules::ScrapeCounts(3, true, {3, 0, 0}, {0, 0, 0})) << "within 5 m/s of a moving body";
    EXPECT_TRUE(VfxRules::ScrapeCounts(6, true, {6, 0, 0}, {0, 0, 0}));
}

TEST_F(VehicleVFXTest, ACrashIntoAWallThrowsParticlesAtTheContact) {
    Ground();
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, 25});
    wall->AddComponent<engine::BoxCollider>()->SetSize({20, 2, 1});
    BuildEffectsCar();
    ParticleSystem* sparks = MakeSystem(fx_->transform(), "Sparks");
    sparks->duration = 0.1f;
    // Unlike the other systems this one emits by itself once played, about 20 particles in its 0.1
    // s, so a count above zero shows that it was started.
    sparks->emissionRate = 200;
    vfx_->DefaultCollisionParticles = sparks;
    rig_.control->acceleration = 1;
    // Stops at the first frame with particles, so the position is read right after the hit. The
    // limit of 250 frames gives the car 5 s to reach the wall.
    for (int i = 0; i < 250 && sparks->particleCount() == 0; ++i) Frames(1);
    ASSERT_GT(sparks->particleCount(), 0) << "the hit played the impact effect; car at z "
                                          << rig_.root->transform()->position().z << " visible "
                                          << rig_.car->VehicleIsVisible();
    // The wall is centred at z 25 and 1 m deep, so the face towards the car is at 24.5.
    EXPECT_NEAR(sparks->transform()->position().z, 24.5f, 0.6f) << "at the wall's face";
    EXPECT_GT(vfx_->LastCollisionTime(), 0.0f);
}

TEST_F(VehicleVFXTest, WithoutAVehicleAboveItLogsOnceAndStaysOff) {
    // The capture has to exist before the component is added, because the message and the
    // switch-off are both expected without a single frame being run.
    engine::LogCapture log;
    engine::GameObject* lone = engine::GameObject::Create("Loose effects");
    auto* vfx = lone->AddComponent<CarVFX>();
    EXPECT_FALSE(vfx->enabled());
    EXPECT_TRUE(log.Contains("[Loose effects] VehicleVFX without VehicleController in parent"));
}

}  // namespace
}  // namespace curbside::testing
