/*
 * Follows a damageable part from creation through damage, death, kill and restore. The event
 * handlers and the DoDeath override write into one journal, so a single comparison checks which
 * events fired, with what amounts and in what order. Parts are built on an inactive object and
 * switched on once their fields are set, because activation runs the step that records the initial
 * health. The later tests cover the cached centre of the mesh, the record that collects pending
 * damage, and a part that can be shifted and put back.
 */
#include "src/damage/DamageableObject.h"

#include <gtest/gtest.h>

#include "engine/core/LogCapture.h"

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "src/damage/DamageableObjectData.h"
#include "src/damage/MoveableDO.h"

namespace curbside {
namespace {

// Records every event and death in the order they happen.
class RecordingPart : public DamageableObject {
public:
    // Points at the fixture's journal and is used without a null check, so it must be set before
    // the part can die; MakePart does this before activation.
    std::vector<std::string>* journal = nullptr;
    void DoDeath() override { journal->push_back("DoDeath"); }
};

class DamageableObjectTest : public ::testing::Test {
protected:
    static void AddMesh(engine::GameObject* go, const std::vector<engine::Vector3>& vertices) {
        auto mesh = std::make_shared<engine::Mesh>("part");
        mesh->SetVertices(vertices);
        go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    }
    // Edits the mesh the filter already holds instead of assigning a new one, so a cached value is
    // tested against changed contents behind the same pointer.
    static void ReplaceSharedVertices(engine::GameObject* go, const std::vector<engine::Vector3>& vertices) {
        go->GetComponent<engine::MeshFilter>()->sharedMesh()->SetVertices(vertices);
    }

    // The default maximum is infinity, which leaves hits uncapped.
    RecordingPart* MakePart(float health, float maxDamage = std::numeric_limits<float>::infinity()) {
        engine::GameObject* go = engine::GameObject::Create("Part");
        go->SetActive(false);  // designer fields are filled before the creation step runs
        auto* part = go->AddComponent<RecordingPart>();
        part->Health = health;
        part->MaxDamage = maxDamage;
        part->journal = &journal;
        // The amount is stored as text with its sign, so expected entries are built with the same
        // std::to_string.
        part->OnChangeHealthAction +=
            [this](float change) { journal.push_back("change " + std::to_string(change)); };
        part->OnDeathAction += [this] { journal.push_back("death"); };
        go->SetActive(true);
        return part;
    }
    engine::Engine engine_{engine::EngineOptions{.headless = true}};
    std::vector<std::string> journal;
};

TEST_F(DamageableObjectTest, InitialisesOnceAtCreation) {
    RecordingPart* part = MakePart(80.0f);
    EXPECT_TRUE(part->IsInited());
    EXPECT_EQ(part->InitHealth(), 80.0f);
    EXPECT_EQ(part->HealthPercent(), 1.0f);
    // Later edits of Health change the current health only.
    part->Health = 40.0f;
    // A repeated call must not take the edited 40 as the new initial health, or every later
    // percentage would be measured against the wrong base.
    part->InitDamageObject();
    EXPECT_EQ(part->InitHealth(), 80.0f);
}

TEST_F(DamageableObjectTest, DamageIsClampedPerHit) {
    RecordingPart* part = MakePart(100.0f, 30.0f);
    // 50 is cut to the maximum of 30, leaving 100 − 30 = 70, and the event carries the cut amount.
    part->SetDamage(50.0f);
    EXPECT_EQ(part->Health, 70.0f);
    EXPECT_FLOAT_EQ(part->HealthPercent(), 0.7f);
    EXPECT_EQ(journal, std::vector<std::string>{"change " + std::to_string(-30.0f)});

    journal.clear();
    part->SetDamage(-5.0f);  // negative damage heals nothing, yet the change is reported
    EXPECT_EQ(part->Health, 70.0f);
    ASSERT_EQ(journal.size(), 1u);
    // The damage is clamped to 0 and then negated, which gives -0.0; to_string keeps that sign, so
    // comparing with a plain 0 would fail.
    EXPECT_EQ(journal[0], "change " + std::to_string(-0.0f));
}

// NaN damage would make the health NaN, and a part with NaN health can never die.
TEST_F(DamageableObjectTest, DamageThatIsNotANumberIsRefusedWithOneLine) {
    RecordingPart* part = MakePart(100.0f);
    engine::LogCapture log;
    part->SetDamage(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(part->Health, 100.0f);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.errors(), std::vector<std::string>{"[Part] DamageableObject: damage is not a number; ignored"});
    // The clamp itself answers 0 for NaN, so code that calls it directly gets a usable number too.
    EXPECT_EQ(part->GetClampedDamage(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    part->SetDamage(100.0f);  // and it still dies as it should
    EXPECT_EQ(journal.back(), "DoDeath");
}

TEST_F(DamageableObjectTest, LethalHitFiresChangeThenDeathThenDoDeath) {
    RecordingPart* part = MakePart(100.0f);
    part->SetDamage(60.0f);
    journal.clear();
    // The part has 40 left, yet the event reports the whole 150 and the health drops to 40 − 150 =
    // -110. HealthPercent is what stops at 0.
    part->SetDamage(150.0f);
    EXPECT_EQ(part->Health, -110.0f);  // not clamped at zero
    EXPECT_EQ(part->HealthPercent(), 0.0f);
    EXPECT_TRUE(part->IsDead());
    EXPECT_EQ(journal, (std::vector<std::string>{"change " + std::to_string(-150.0f), "death", "DoDeath"}));

    // A dead part ignores damage and kills.
    journal.clear();
    part->SetDamage(10.0f);
    part->Kill();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(part->Health, -110.0f);
}

TEST_F(DamageableObjectTest, KillTakesAllRemainingHealth) {
    RecordingPart* part = MakePart(100.0f, 5.0f);  // MaxDamage does not limit a kill
    // The maximum of 5 cuts this hit, leaving 95, which is the amount the kill then reports.
    part->SetDamage(20.0f);
    journal.clear();
    part->Kill();
    EXPECT_EQ(part->Health, 0.0f);
    EXPECT_EQ(part->HealthPercent(), 0.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"change " + std::to_string(-95.0f), "death", "DoDeath"}));
}

TEST_F(DamageableObjectTest, RestoreReportsThePositiveChange) {
    RecordingPart* part = MakePart(100.0f);
    part->RestoreObject();
    EXPECT_TRUE(journal.empty());  // nothing to repair

    // Leaves the health at -30, so the repair has to report 130, the full way back to 100, and not
    // just the 100 above zero.
    part->SetDamage(130.0f);
    journal.clear();
    part->RestoreObject();
    EXPECT_EQ(part->Health, 100.0f);
    EXPECT_EQ(part->HealthPercent(), 1.0f);
    EXPECT_FALSE(part->IsDead());
    EXPECT_EQ(journal, std::vector<std::string>{"change " + std::to_string(130.0f)});

    // Alive again: damage counts and the part can die a second time.
    journal.clear();
    part->SetDamage(100.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"change " + std::to_string(-100.0f), "death", "DoDeath"}));
}

TEST_F(DamageableObjectTest, LocalCenterPoint) {
    RecordingPart* bare = MakePart(10.0f);
    // Without a mesh filter there is no mesh holder, and the centre falls back to the local
    // origin.
    EXPECT_EQ(bare->LocalCenterPoint(), engine::Vector3::zero());
    EXPECT_EQ(bare->MeshHolder(), nullptr);

    engine::GameObject* go = engine::GameObject::Create("Meshed");
    go->SetActive(false);
    AddMesh(go, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 6}});
    auto* part = go->AddComponent<DamageableObject>();
    go->SetActive(true);
    // This is the mean of the four vertices, not the middle of their box: z is (0 + 0 + 0 + 6) / 4
    // = 1.5, where the box would give 3.
    EXPECT_EQ(part->LocalCenterPoint(), (engine::Vector3{1, 2, 1.5f}));
    // Computed once: later mesh edits do not move it.
    ReplaceSharedVertices(go, {{10, 10, 10}});
    EXPECT_EQ(part->CalculateLocalCenterPoint(), (engine::Vector3{1, 2, 1.5f}));
}

TEST_F(DamageableObjectTest, DataKeepsTheLargestPendingDamage) {
    RecordingPart* part = MakePart(100.0f);
    DamageableObjectData data(part);
    EXPECT_EQ(data.Damage, 0.0f);
    data.TrySetMaxDamage(5.0f);
    // The smaller value is dropped, not added: applying takes 5 and not 8, then clears the record
    // so that the same hit cannot count twice.
    data.TrySetMaxDamage(3.0f);
    EXPECT_EQ(data.Damage, 5.0f);
    data.ApplyDamage();
    EXPECT_EQ(part->Health, 95.0f);
    EXPECT_EQ(data.Damage, 0.0f);
    journal.clear();
    // With nothing pending the part must not be called at all, since even a hit of 0 would add a
    // change to the journal.
    data.ApplyDamage();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(part->Health, 95.0f);
}

TEST_F(DamageableObjectTest, MoveableDOIsPushedAndPutBack) {
    engine::GameObject* parent = engine::GameObject::Create("Body");
    // The turned parent tells local from world movement: a push along world z would not show up as
    // local z.
    parent->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
    engine::GameObject* go = engine::GameObject::Create("Door", parent->transform());
    go->transform()->SetLocalPosition({0.5f, 0.2f, 1.0f});
    go->SetActive(false);
    auto* part = go->AddComponent<MoveableDO>();
    go->SetActive(true);
    EXPECT_EQ(part->Health, 100.0f);
    EXPECT_EQ(part->MaxDamage, std::numeric_limits<float>::infinity());

    part->MoveObject({0, 0, 0.1f});
    part->MoveObject({0, 0, 0.1f});
    EXPECT_EQ(go->transform()->localPosition(), (engine::Vector3{0.5f, 0.2f, 1.2f}));
    // An undamaged part still goes back into place.
    part->RestoreObject();
    // The health is still full here, a case in which the base restore reports nothing, so putting
    // the position back must not depend on damage.
    EXPECT_EQ(go->transform()->localPosition(), (engine::Vector3{0.5f, 0.2f, 1.0f}));

    part->MoveObject({0.1f, 0, 0});
    part->SetDamage(20.0f);
    part->RestoreObject();
    EXPECT_EQ(go->transform()->localPosition(), (engine::Vector3{0.5f, 0.2f, 1.0f}));
    EXPECT_EQ(part->Health, 100.0f);
}

}  // namespace
}  // namespace curbside
