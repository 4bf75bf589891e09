/*
 * Drives the damage controller of a car with one flat panel, from contact or queued record to
 * dented and uploaded mesh. Make builds the car inactive, fills in its fields and then activates
 * it, so the controller starts with its data and panel in place. Records enter the queue directly
 * or through OnCollision, and ChecDamageQueue works off a limited number per call, moving vertices
 * and refreshing the mesh. The tests compare the result with a hand-computed dent, a full
 * recalculation of normals and bounds, and the state after a restore. The last two cover unusable
 * setup data and a hinge without an axis.
 */
#include "src/damage/VehicleDamageController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/physics/ContactPoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshGenerators.h"
#include "src/damage/DamageRules.h"
#include "src/damage/DetachableObject.h"

namespace curbside {
namespace {

// A 2 m square panel of 21 × 21 vertices lying in the xz plane at the vehicle's origin, on a body
// of 1000 kg, with a straight-line damage curve and no noise so displacements can be computed.
class VehicleDamageControllerTest : public ::testing::Test {
protected:
    // The parameters let a test leave out one piece of setup at a time: no panel, a curve without
    // keys, or a radius of 0. The panel has to be a child before the root is activated.
    VehicleDamageController* Make(bool withMesh = true, bool withCurve = true, float radius = 3.0f) {
        root = engine::GameObject::Create("Car");
        root->SetActive(false);  // designer fields are filled before the creation step
        root->AddComponent<engine::Rigidbody>()->SetMass(1000.0f);
        auto* c = root->AddComponent<VehicleDamageController>();
        if (withCurve)
            c->DamageDistanceCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
        c->UseNoise = false;
        c->MaxDeformRadiusInMaxMag = radius;
        if (withMesh) {
            engine::GameObject* panel = engine::GameObject::Create("Panel", root->transform());
            panel->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshGenerators::Plane(2, 2, 1, 1, 20));
        }
        root->SetActive(true);
        return c;
    }
    // A record pressing straight down onto the panel at `x` with speed `speed`.
    static DamageData Down(float x, float speed = 10.0f) {
        // Force and surface normal point the same way, so the whole speed counts as pressing into
        // the surface.
        DamageData d;
        d.DamagePoint = {x, 0.0f, 0.0f};
        d.DamageForce = {0, -speed, 0};
        d.SurfaceNormal = {0, -1, 0};
        return d;
    }

    engine::Engine engine_{engine::EngineOptions{.headless = true}};
    // Set by Make and replaced by each further call, so a test that builds several cars has to
    // destroy the old one first.
    engine::GameObject* root = nullptr;
};

TEST_F(VehicleDamageControllerTest, FiftyContactsInOneStepAreWorkedOffInOrderAFewPerStep) {
    VehicleDamageController* c = Make();
    std::vector<float> seen;
    c->OnDamageAction += [&](const DamageData& d) { seen.push_back(d.DamagePoint.x); };
    // Every record gets its own x, 0.02 m apart, which lets the handler's list show both losses
    // and swaps.
    for (int i = 0; i < 50; ++i) c->AddDamageToQueue(Down(-0.5f + 0.02f * static_cast<float>(i), 2.0f));
    EXPECT_EQ(c->QueueCount(), 50);
    int steps = 0;
    while (c->QueueCount() > 0) {
        const int before = c->QueueCount();
        c->ChecDamageQueue();
        EXPECT_EQ(before - c->QueueCount(), std::min(before, c->MaxContactPoints)) << "step " << steps;
        ++steps;
    }
    // Three records go per call: sixteen full calls take 48 and the seventeenth takes the last 2.
    EXPECT_EQ(steps, 17);
    ASSERT_EQ(seen.size(), 50u) << "none lost";
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_FLOAT_EQ(seen[i], -0.5f + 0.02f * static_cast<float>(i)) << "in order";
    // The ring grows past its start size and keeps the order.
    for (int i = 0; i < 400; ++i) c->AddDamageToQueue(Down(static_cast<float>(i) * 1e-3f, 2.0f));
    seen.clear();
    while (c->QueueCount() > 0) c->ChecDamageQueue();
    ASSERT_EQ(seen.size(), 400u);
    // The x values rise with the index, so a sorted list of the right length means that growing
    // the ring did not mix up its entries.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(VehicleDamageControllerTest, ADentFollowsTheCurveAndStopsAtTheRadius) {
    VehicleDamageController* c = Make();
    DamageMeshData& panel = c->DamageableMeshes.at(0);
    c->AddDamageToQueue(Down(0.0f));
    c->ChecDamageQueue();
    // f = 10, S = 10, R = 3 × 10 / 50 = 0.6 m; the hit is at the centre, so there is no direction to it
    // and k = 0.3, m = 0.003; each vertex moves by F × m × 0.3 × curve.
    const float R = 0.6f;
    // At the centre the expected shift is -10 × 0.003 × 0.3 = -0.009 m. At 0.3 m from it q is 0.09
    // and the curve gives 1 − 0.09 / 0.36 = 0.75, so -0.00675 m. From 0.6 m outward nothing may
    // move.
    for (std::size_t i = 0; i < panel.Verts.size(); ++i) {
        const engine::Vector3 v0 = panel.InitialVerts[i];
        const float q = v0.sqrMagnitude();
        const float expected = q < R * R ? -10.0f * 0.003f * 0.3f * (1.0f - q / (R * R)) : 0.0f;
        EXPECT_NEAR(panel.Verts[i].y, expected, 1e-6f) << "vertex at " << v0.x << ", " << v0.z;
        EXPECT_EQ(panel.Mesh->vertices()[i].y, panel.Verts[i].y) << "uploaded";
    }
}

TEST_F(VehicleDamageControllerTest, TheUploadedMeshCarriesTheFullRecalculationAfterEachBatchAndARestore) {
    VehicleDamageController* c = Make();
    // Noise can stay on here because the reference starts from the dented vertices themselves, not
    // from a formula for the dent.
    c->UseNoise = true;
    // The restored vertices are checked right after RestoreCar with no frame run in between, so
    // the restore must not be spread over time.
    c->SmoothMeshRestore = false;
    c->MoveCarWhileRestoring = false;
    DamageMeshData& panel = c->DamageableMeshes.at(0);
    // A copy of its own, so recalculating it cannot repair the panel's mesh by accident.
    engine::Mesh reference(*panel.Mesh);
    // Rebuilds normals and bounds from all vertices and compares them with what the controller
    // uploaded. A failed ASSERT leaves just this lambda, so the batches after it still run.
    auto expectFull = [&](const char* when) {
        reference.SetVertices(panel.Verts);
        reference.RecalculateNormals();
        reference.RecalculateBounds();
        for (std::size_t i = 0; i < panel.Verts.size(); ++i) {
            ASSERT_EQ(panel.Mesh->vertices()[i].y, panel.Verts[i].y) << when;
            ASSERT_NEAR((panel.Mesh->normals()[i] - reference.normals()[i]).magnitude(), 0.0f, 1e-5f) << when << " " << i;
        }
        EXPECT_NEAR((panel.Mesh->bounds().min() - reference.bounds().min()).magnitude(), 0.0f, 1e-6f) << when;
        EXPECT_NEAR((panel.Mesh->bounds().max() - reference.bounds().max()).magnitude(), 0.0f, 1e-6f) << when;
    };
    c->AddDamageToQueue(Down(0.3f, 20.0f));
    c->ChecDamageQueue();
    expectFull("first batch");
    c->AddDamageToQueue(Down(-0.6f, 15.0f));
    // Two records fit into one call, so the mesh has to be right after several dents share a
    // single refresh.
    c->AddDamageToQueue(Down(0.4f, 12.0f));
    c->ChecDamageQueue();
    expectFull("second batch");
    c->RestoreCar();
    EXPECT_EQ(panel.Verts, panel.InitialVerts);
    expectFull("restored");
    // A dent after the restore shows whether normals or bounds kept from before it leak into the
    // new batch.
    c->AddDamageToQueue(Down(0.0f, 25.0f));
    c->ChecDamageQueue();
    expectFull("after the restore");
}

TEST_F(VehicleDamageControllerTest, ContactsBecomeRecordsAboveTheThresholdOnly) {
    VehicleDamageController* c = Make();
    std::vector<DamageData> seen;
    c->OnDamageAction += [&](const DamageData& d) { seen.push_back(d); };
    engine::ContactPoint points[4];
    for (int i = 0; i < 4; ++i) points[i] = {{-0.3f + 0.2f * static_cast<float>(i), 0, 0}, {0, -1, 0}};
    engine::Collision hit;
    hit.contacts_ = points;
    struct Case {
        float speed;
        std::size_t records;
    };
    // At 1 m/s no contact counts. At 1.5 m/s three of the four become records, and each carries a
    // third, so the hit's strength is shared out and not multiplied by the number of contacts.
    for (const Case& k : {Case{1.0f, 0}, Case{1.5f, 3}}) {
        seen.clear();
        hit.relativeVelocity_ = {0, -k.speed, 0};
        c->OnCollision(hit, false);
        ASSERT_EQ(seen.size(), k.records) << k.speed << " m/s";
        for (const DamageData& d : seen) EXPECT_FLOAT_EQ(d.DamageMultiplier, 1.0f / 3.0f);
    }
    EXPECT_EQ(c->QueueCount(), 0) << "a first contact is worked off at once";
    // The factor is the square root of the mass ratio: 50 / 1000 = 0.05, whose root is 0.2236. At
    // 200 kg the result is 1 and not the root of 0.2, so the reduction is for light bodies, and
    // with the flag off it does not apply even at 1 kg.
    EXPECT_NEAR(DamageRules::MassFactor(true, 50.0f, 1000.0f), 0.2236f, 1e-4f);
    EXPECT_EQ(DamageRules::MassFactor(true, 200.0f, 1000.0f), 1.0f);
    EXPECT_EQ(DamageRules::MassFactor(false, 1.0f, 1000.0f), 1.0f);
}

TEST_F(VehicleDamageControllerTest, BadDataGivesOneErrorLineAndDentsNothing) {
    struct Case {
        const char* what;
        bool mesh, curve;
        float radius;
        const char* error;
    };
    for (const Case& k : {Case{"no meshes", false, true, 3.0f, "DeformMeshes not found"},
                          Case{"curve without keys", true, false, 3.0f, "DamageDistanceCurve has no keys"},
                          Case{"zero radius", true, true, 0.0f, "MaxDeformRadiusInMaxMag (0)"}}) {
        // Capturing starts before Make because the error is logged while the car is being set up.
        engine::LogCapture log;
        VehicleDamageController* c = Make(k.mesh, k.curve, k.radius);
        // The count is asserted first, since calling front() on an empty list is undefined.
        ASSERT_EQ(log.errors().size(), 1u) << k.what << ": " << ::testing::PrintToString(log.errors());
        EXPECT_NE(log.errors().front().find(k.error), std::string::npos) << log.errors().front();
        c->AddDamageToQueue(Down(0.0f, 40.0f));
        c->ChecDamageQueue();
        for (const DamageMeshData& e : c->DamageableMeshes)
            for (std::size_t i = 0; i < e.Verts.size(); ++i) EXPECT_EQ(e.Verts[i].y, e.InitialVerts[i].y) << k.what;
        c->RestoreCar();
        // A few frames let per-frame work and the restore run on the incomplete setup as well.
        engine_.RunFrames(3);
        // All cases share one engine, so the car is removed at once, before the next one is built.
        engine::DestroyImmediate(root);
    }
}

TEST_F(VehicleDamageControllerTest, APanelWithoutHingeDataSaysSoAndFallsOffWhenLoosened) {
    VehicleDamageController* c = Make();
    engine::GameObject* panel = c->DamageableMeshes.at(0).Owner->gameObject();
    // Switched off while the part is added, so that LooseForce and the joint are set when its
    // creation step runs.
    panel->SetActive(false);
    auto* part = panel->AddComponent<DetachableObject>();
    part->LooseForce = 1.0f;
    part->Joints.resize(1);  // a hinge without an axis
    engine::LogCapture log;
    panel->SetActive(true);
    engine_.RunFrames(1);
    ASSERT_EQ(log.errors().size(), 1u) << ::testing::PrintToString(log.errors());
    EXPECT_NE(log.errors().front().find("has no hingeAxis"), std::string::npos);
    // The forces add up: 0.6 stays under LooseForce = 1, and the next 0.5 brings the sum to 1.1
    // and loosens the part.
    part->SetDamageForce(0.6f);
    EXPECT_FALSE(part->IsLoose());
    part->SetDamageForce(0.5f);
    EXPECT_TRUE(part->IsLoose());
    // Without an axis no hinge is made, so the loosened panel has nothing to swing on and is found
    // detached after the next frame.
    EXPECT_EQ(part->Hinge(), nullptr);
    engine_.RunFrames(1);
    EXPECT_TRUE(part->IsDetached()) << "nothing to hang on";
    part->RestoreObject();
    EXPECT_FALSE(part->IsDetached());
    // Restoring also hangs the panel back under the car, so it moves with the body again.
    EXPECT_EQ(part->transform()->parent(), root->transform());
}

}  // namespace
}  // namespace curbside
