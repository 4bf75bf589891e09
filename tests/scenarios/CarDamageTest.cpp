// Crashes on the proving ground: a shipped car driven into the crash wall dents at the front only,
// loosens and loses panels, breaks its windscreen, loses engine power, and a restore undoes it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "src/damage/DetachableObject.h"
#include "src/damage/GlassDO.h"
#include "src/damage/VehicleDamageController.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarScriptedControl.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside {
namespace {

// Drives one car at a time into the crash wall and checks what the hits change: vertices, hull,
// panels, glass, engine health and mass. SetUp builds a fresh headless scene and a settled car for
// each test, so tests share no damage. Within a test the damage adds up over successive CrashAt
// calls, so the order and speeds of the hits are part of each expectation. CrashAt places the car
// by hand just before the wall, Dent and EveryVertexAtStart compare the meshes with their initial
// vertices, and Pull turns engine health into a distance.
constexpr float kDt = 0.02f;
constexpr float kWallFace = 159.7f;  // z of the crash wall's near face
// x of the spawn point and of each CrashAt; Pull and the hanging-bonnet run use x = 125 instead,
// 20 m to the side.
constexpr float kLaneX = 145.0f;

// The parameter is a template name under templates/cars/. A failed ASSERT in SetUp skips the test
// body, which is why the tests use these pointers without checking them again.
class CarDamageTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        engine_ = testsupport::StartHeadlessEngine(kDt);
        engine::SceneLoader::Install();
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/cars/" + GetParam(), errors);
        ASSERT_TRUE(t) << errors.ToString();
        go = engine::Instantiate(*t, {kLaneX, 0.05f, 140.0f}, engine::Quaternion::identity());
        ASSERT_NE(go, nullptr);
        car = go->GetComponent<CarController>();
        damage = go->GetComponent<VehicleDamageController>();
        ASSERT_NE(car, nullptr);
        ASSERT_NE(damage, nullptr);
        control = go->AddComponent<CarScriptedControl>();
        car->CarControl = control;
        rb = car->RB.get();
        // Taken by reference because body and hull keep the addresses of the list's own elements;
        // they hold only while DamageableMeshes keeps those elements in place.
        for (DamageMeshData& e : damage->DamageableMeshes) {
            if (e.Owner->gameObject()->name() == "Body")
                body = &e;
            if (e.Owner->gameObject()->name() == "Hull")
                hull = &e;
        }
        ASSERT_NE(body, nullptr);
        ASSERT_NE(hull, nullptr);
        halfLength = 0.0f;
        // The foremost undamaged vertex, in mesh-local z. It is measured once, so later dents do
        // not shift where CrashAt, Dent and the hull ray take the nose to be.
        for (const engine::Vector3& v : body->InitialVerts) halfLength = std::max(halfLength, v.z);
        bonnet = Part<DetachableObject>("Body/Bonnet");
        bumper = Part<DetachableObject>("Body/FrontBumper");
        windscreen = Part<GlassDO>("Body/Windscreen");
        ASSERT_NE(bonnet, nullptr);
        ASSERT_NE(bumper, nullptr);
        ASSERT_NE(windscreen, nullptr);
        ASSERT_NE(car->EngineDamageableObject.get(), nullptr);
        Frames(50);  // settle on the springs
    }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }
    void Frames(int n) { engine_->RunFrames(n); }

    // A path that does not exist gives null rather than a crash, so the ASSERTs in SetUp can
    // report it.
    template <class T>
    T* Part(const std::string& path) {
        engine::Transform* t = go->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }

    // Puts the car, nose `gap` metres from the wall and straight at it, to `kmh`, and lets it hit
    // and come to rest.
    void CrashAt(float kmh, float gap = 0.6f) {
        // With a halfLength of 2.0 and the default gap, z is 159.7 - 2.0 - 0.6 = 157.1, which puts
        // the undamaged nose at 159.1. The height is kept so the car stays on its settled springs.
        rb->SetPosition({kLaneX, rb->position().y, kWallFace - halfLength - gap});
        // Turn and spin left by an earlier hit are cleared, or a second crash would not meet the
        // wall squarely.
        rb->SetRotation(engine::Quaternion::identity());
        rb->SetAngularVelocity(engine::Vector3::zero());
        // 60 km/h is 16.7 m/s, which covers the 0.6 m gap in about two steps, leaving little time
        // for the speed to change before the hit.
        rb->SetVelocity({0, 0, kmh / 3.6f});
        control->Values = {};
        Frames(60);
    }
    // How far the body has been pushed back (along -z, mesh-local) at its nose and its tail, m.
    float Dent(bool front) const {
        float most = 0.0f;
        for (std::size_t i = 0; i < body->Verts.size(); ++i) {
            const engine::Vector3 v0 = body->InitialVerts[i];
            // With a halfLength of 2.0 the front band is z > 1.5 and the rear band z < -0.8. The
            // rear limit takes the body to reach about as far back as forward.
            const bool inFront = v0.z > halfLength - 0.5f;
            const bool inRear = v0.z < -halfLength + 1.2f;
            // The front counts only movement towards the tail, so a vertex pushed forward adds
            // nothing. The rear counts displacement in any direction, as it is expected not to
            // move at all.
            if ((front && inFront) || (!front && inRear))
                most = std::max(most, front ? v0.z - body->Verts[i].z : (body->Verts[i] - v0).magnitude());
        }
        return most;
    }
    // Compares exactly, without tolerance: a restore has to put the initial values back, not come
    // close to them. The mesh's own z is checked too, so restoring Verts without writing them to
    // the mesh fails.
    bool EveryVertexAtStart() const {
        for (const DamageMeshData& e : damage->DamageableMeshes)
            for (std::size_t i = 0; i < e.Verts.size(); ++i)
                if (e.Verts[i].x != e.InitialVerts[i].x || e.Verts[i].y != e.InitialVerts[i].y ||
                    e.Verts[i].z != e.InitialVerts[i].z || e.Mesh->vertices()[i].z != e.InitialVerts[i].z)
                    return false;
        return true;
    }
    // Half throttle (so no car is held back by its grip) for `seconds` from a standstill on the crash
    // lane's run-up; the distance covered.
    float Pull(float seconds) {
        rb->SetPosition({kLaneX - 20.0f, rb->position().y, 100.0f});
        rb->SetRotation(engine::Quaternion::identity());
        rb->SetVelocity(engine::Vector3::zero());
        rb->SetAngularVelocity(engine::Vector3::zero());
        // Settling comes before z0 is read, so movement from the placement is not counted as pull.
        Frames(20);
        const float z0 = rb->position().z;
        control->Values = {};
        control->Values.acceleration = 0.5f;
        // 6 s at 0.02 s a step is 300 steps.
        Frames(static_cast<int>(seconds / kDt));
        control->Values = {};
        return rb->position().z - z0;
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::GameObject* go = nullptr;
    CarController* car = nullptr;
    VehicleDamageController* damage = nullptr;
    CarScriptedControl* control = nullptr;
    engine::Rigidbody* rb = nullptr;
    DamageMeshData* body = nullptr;
    DamageMeshData* hull = nullptr;
    DetachableObject* bonnet = nullptr;
    DetachableObject* bumper = nullptr;
    GlassDO* windscreen = nullptr;
    float halfLength = 0.0f;
};

// The second hit lands on the already dented nose, so its depth is compared with the first one and
// not with a fresh car.
TEST_P(CarDamageTest, AWallAt30DentsTheFrontOnlyAnd60DentsMore) {
    CrashAt(30.0f);
    const float first = Dent(true);
    EXPECT_GT(first, 0.02f) << "a 30 km/h hit leaves a visible dent";
    EXPECT_LT(first, 0.4f);
    EXPECT_LT(Dent(false), 0.005f) << "the tail is untouched";
    CrashAt(60.0f);
    EXPECT_GT(Dent(true), first + 0.05f);
    EXPECT_LT(Dent(true), 0.6f);
    EXPECT_LT(Dent(false), 0.005f);
    EXPECT_EQ(damage->QueueCount(), 0) << "every record worked off once the car rests";
}

TEST_P(CarDamageTest, TheCollisionHullFollowsTheDent) {
    // Casts from 2 m ahead of the undamaged nose, in car space, so any growth in the distance is
    // the depth of the dent. The collider check makes sure it is the hull that was measured.
    auto noseDistance = [&] {
        engine::RaycastHit hit;
        const engine::Vector3 from = go->transform()->TransformPoint({0, 0.7f, halfLength + 2.0f});
        EXPECT_TRUE(engine::Physics::Raycast(from, -go->transform()->forward(), hit, 4.0f, 0xFFFFFFFFu,
                                             engine::QueryTriggerInteraction::Ignore));
        EXPECT_EQ(hit.collider(), hull->Collider.get());
        return hit.distance;
    };
    const float before = noseDistance();
    CrashAt(60.0f);
    // Step back from the wall so the ray meets the car, not the wall.
    rb->SetPosition(rb->position() - engine::Vector3(0, 0, 3.0f));
    Frames(2);
    EXPECT_GT(noseDistance(), before + 0.05f) << "the ray meets the pushed-in nose";
}

// Four hits on the same car, each stage relying on the damage of the one before: nothing loose, a
// panel hanging, a panel off, the glass broken.
TEST_P(CarDamageTest, HardHitsLoosenPanelsTearThemOffAndBreakTheWindscreen) {
    CrashAt(30.0f);
    EXPECT_FALSE(bonnet->IsLoose());
    EXPECT_FALSE(bumper->IsLoose());
    EXPECT_FALSE(windscreen->IsBroken());

    CrashAt(60.0f);
    // Either panel may give way first, depending on the car. If neither did, this picks the bumper
    // and the next ASSERT fails.
    DetachableObject* hanging = bonnet->IsLoose() ? bonnet : bumper;
    ASSERT_TRUE(hanging->IsLoose()) << "a hard hit loosens the bonnet or the front bumper";
    EXPECT_FALSE(hanging->IsDetached());
    EXPECT_NE(hanging->Hinge(), nullptr) << "it hangs on its hinge";
    EXPECT_NE(hanging->transform()->parent(), nullptr);
    EXPECT_LT(rb->mass(), damage->InitialMass) << "its mass left the car's body";

    CrashAt(60.0f);
    ASSERT_TRUE(bonnet->IsDetached() || bumper->IsDetached()) << "a further hit tears a panel off";
    DetachableObject* off = bonnet->IsDetached() ? bonnet : bumper;
    EXPECT_EQ(off->transform()->parent(), nullptr) << "a free body in the scene";
    EXPECT_EQ(off->Hinge(), nullptr);
    ASSERT_NE(off->GetComponent<engine::Rigidbody>(), nullptr);

    CrashAt(90.0f);
    EXPECT_TRUE(windscreen->IsBroken()) << "its health ran out";
    auto* renderer = windscreen->GetComponent<engine::Renderer>();
    EXPECT_EQ(renderer->materials().front(), windscreen->BrokenGlassMaterial);
}

TEST_P(CarDamageTest, AHangingBonnetTearsOffAtSpeed) {
    CrashAt(60.0f);
    if (!bonnet->IsLoose())
        CrashAt(60.0f);
    ASSERT_TRUE(bonnet->IsLoose());
    if (bonnet->IsDetached())
        GTEST_SKIP() << "already torn off by the hit";
    // Back down the lane and away at well above the speed the hinge takes.
    rb->SetPosition({kLaneX - 20.0f, rb->position().y + 0.1f, 40.0f});
    rb->SetRotation(engine::Quaternion::identity());
    rb->SetAngularVelocity(engine::Vector3::zero());
    // The speed is set anew each step so nothing can slow the car, while the vertical part is left
    // to the physics. 150 steps at 27 m/s cover 81 m, from z = 40 to about 121, well short of the
    // wall.
    for (int i = 0; i < 150 && !bonnet->IsDetached(); ++i) {
        rb->SetVelocity({0, rb->velocity().y, 27.0f});
        Frames(1);
    }
    EXPECT_TRUE(bonnet->IsDetached()) << "the wind takes it within a few seconds above 22 m/s";
}

TEST_P(CarDamageTest, TheEngineLosesHealthAndTheCarPullsLess) {
    // Measured before any crash, as the baseline for the second pull.
    const float fresh = Pull(6.0f);
    CrashAt(60.0f);
    CrashAt(90.0f);
    DamageableObject* engineBlock = car->EngineDamageableObject.get();
    EXPECT_LT(engineBlock->Health, engineBlock->InitHealth()) << "the hits reached the engine";
    const float health = car->EngineHealth();
    EXPECT_LT(health, 0.9f);
    // Everything else mended, so only the engine differs on the second run.
    damage->SmoothMeshRestore = false;
    damage->RestoreCar();
    // The restore also heals the engine, so the loss is put back by hand: at a health of 0.8 this
    // deals 0.2 of InitHealth.
    engineBlock->SetDamage(engineBlock->InitHealth() * (1.0f - health));
    // The restore lifts the car a metre, and Pull keeps the current height, so the car has to land
    // first.
    Frames(30);
    EXPECT_LT(Pull(6.0f), fresh * 0.95f);
    control->Values.acceleration = 0.5f;
    // CurrentAcceleration is read after a step with the new throttle; at a health of 0.8 it should
    // be 0.4.
    Frames(1);
    EXPECT_NEAR(car->CurrentAcceleration, 0.5f * health, 1e-4f) << "engine health scales the throttle";
}

TEST_P(CarDamageTest, RestoreAtOnceReturnsEveryVertexPartAndHealth) {
    CrashAt(60.0f);
    CrashAt(60.0f);
    CrashAt(90.0f);
    ASSERT_FALSE(EveryVertexAtStart());
    ASSERT_TRUE(windscreen->IsBroken());
    damage->SmoothMeshRestore = false;
    const engine::Vector3 before = rb->position();
    // No frame runs between this call and the checks below, so the restore has to finish within
    // the call, and gravity has not yet acted on the lift.
    damage->RestoreCar();
    EXPECT_TRUE(EveryVertexAtStart());
    EXPECT_NEAR(rb->position().y, before.y + 1.0f, 1e-3f) << "lifted a metre";
    for (DetachableObject* part : {bonnet, bumper}) {
        EXPECT_FALSE(part->IsLoose());
        EXPECT_FALSE(part->IsDetached());
        EXPECT_EQ(part->transform()->parent(), go->transform()->Find("Body"));
        EXPECT_EQ(part->transform()->localPosition(), part->InitialPos());
    }
    EXPECT_FALSE(windscreen->IsBroken());
    EXPECT_NE(windscreen->GetComponent<engine::Renderer>()->materials().front(), windscreen->BrokenGlassMaterial)
        << "the clear glass is back";
    EXPECT_EQ(car->EngineDamageableObject->Health, car->EngineDamageableObject->InitHealth());
    for (const DamageableObjectData& d : damage->DamageableObjects)
        EXPECT_EQ(d.DamageableObject->HealthPercent(), 1.0f) << d.DamageableObject->gameObject()->name();
    EXPECT_EQ(rb->mass(), damage->InitialMass);
    Frames(100);
    EXPECT_TRUE(car->VehicleIsGrounded) << "back on its wheels";
}

TEST_P(CarDamageTest, SmoothRestoreEndsWithinItsTime) {
    CrashAt(60.0f);
    CrashAt(60.0f);
    ASSERT_TRUE(bonnet->IsDetached() || bumper->IsDetached());
    // Relies on the templates having smooth restore switched on; the test does not set it.
    ASSERT_TRUE(damage->SmoothMeshRestore);
    damage->RestoreCar();
    Frames(3);
    EXPECT_TRUE(rb->isKinematic()) << "held while it is lifted";
    // Lift 0.25 s, 0.1 s per torn-off panel, then the shape over 1 / SmoothRestoreSpeed = 0.5 s.
    int frames = 3;
    // The count includes the three frames already run. The cap of 100 ends the loop if the restore
    // never finishes, and the checks below then fail. With two panels off the expected time is
    // 0.25 + 0.2 + 0.5 = 0.95 s, against the 1.2 s allowed.
    while (damage->IsRestoring() && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_LT(frames * kDt, 1.2f);
    EXPECT_FALSE(damage->IsRestoring());
    EXPECT_TRUE(EveryVertexAtStart());
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_FALSE(bonnet->IsLoose());
    EXPECT_FALSE(bumper->IsLoose());
    EXPECT_EQ(rb->mass(), damage->InitialMass);
}

// Every test above runs once per name, so the dent, panel and timing limits have to suit all three
// cars.
INSTANTIATE_TEST_SUITE_P(Cars, CarDamageTest, ::testing::Values("Hatchback", "SportsCoupe", "HeavyAWD"));

}  // namespace
}  // namespace curbside
