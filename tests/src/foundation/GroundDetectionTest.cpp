/*
 * Tests the GroundDetection registry, which static queries ask for the config of a ground type or
 * for the ground entity on an object. MakeRegistry puts a registry with hand-made configs into the
 * scene. Tests that skip it cover a scene without a registry and the one that the default query
 * creates from the shipped content. Each test runs in its own headless engine, so no registry
 * carries over to the next.
 */
#include "src/foundation/GroundDetection.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "src/foundation/ObjectGroundEntity.h"

namespace curbside {
namespace {

// The stiffness doubles as a tag that tells two configs of the same type apart; the remaining
// fields keep their defaults.
GroundConfig Config(GroundType type, float stiffness) {
    GroundConfig c;
    c.GroundType = type;
    c.WheelStiffness = stiffness;
    return c;
}

class GroundDetectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
    }
    static GroundDetection* MakeRegistry(std::vector<GroundConfig> configs,
                                         GroundType defaultType = GroundType::Asphalt) {
        engine::GameObject* go = engine::GameObject::Create("GroundDetection");
        // Adding the component to an active object would run its creation step while Configs is
        // still empty, so the object stays inactive until both fields are set.
        go->SetActive(false);
        auto* gd = go->AddComponent<GroundDetection>();
        gd->Configs = std::move(configs);
        gd->DefaultGroundType = defaultType;
        go->SetActive(true);
        return gd;
    }
    static engine::GameObject* Ground(const char* name, GroundType type) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->AddComponent<ObjectGroundEntity>()->GroundType = type;
        return go;
    }
    engine::Engine engine_{engine::EngineOptions{.headless = true}};
};

TEST_F(GroundDetectionTest, DuplicateTypesKeepTheFirstAndLogOnce) {
    engine::LogCapture log;
    MakeRegistry(
        {Config(GroundType::Sand, 0.5f), Config(GroundType::Asphalt, 1.0f), Config(GroundType::Sand, 0.9f)});
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Has duplicate type configs"});
    // Sand is listed with 0.5 and again with 0.9; reading 0.5 shows that the later entry did not
    // replace the earlier one.
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand)->WheelStiffness, 0.5f);
}

TEST_F(GroundDetectionTest, MissingTypesFallBackToTheDefaultConfig) {
    GroundDetection* gd = MakeRegistry({Config(GroundType::Sand, 0.5f), Config(GroundType::Asphalt, 1.0f)});
    ASSERT_NE(gd->DefaultGroundConfig, nullptr);
    // Asphalt is second in the list, so the default is found by its type and not by its position.
    EXPECT_EQ(gd->DefaultGroundConfig->GroundType, GroundType::Asphalt);
    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), gd->DefaultGroundConfig);
    // Gravel is not in the list. The pointers are compared, so the fallback has to be the default
    // config itself and not a copy with equal fields.
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Gravel), gd->DefaultGroundConfig);

    // An object entity whose type has no config answers with the default one; any position.
    engine::GameObject* gravel = Ground("Gravel", GroundType::Gravel);
    engine::GameObject* sand = Ground("Sand", GroundType::Sand);
    EXPECT_EQ(GroundDetection::GetGroundEntity(gravel)->GetGroundConfig({3, 0, 7}), gd->DefaultGroundConfig);
    EXPECT_EQ(GroundDetection::GetGroundEntity(sand)->GetGroundConfig({-40, 2, 1})->WheelStiffness, 0.5f);
}

TEST_F(GroundDetectionTest, DefaultTypeWithoutConfigLeavesNoDefault) {
    MakeRegistry({Config(GroundType::Sand, 0.5f)}, GroundType::Dirt);
    // Dirt is the default type but has no config, so there is nothing to fall back to and a
    // missing type answers null. Callers must allow for that; Sand, which is listed, is still
    // found.
    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), nullptr);
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Gravel), nullptr);
    EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand)->WheelStiffness, 0.5f);
}

TEST_F(GroundDetectionTest, EachObjectIsSearchedOnce) {
    MakeRegistry({Config(GroundType::Asphalt, 1.0f)});
    engine::GameObject* plain = engine::GameObject::Create("Kerb");
    EXPECT_EQ(GroundDetection::GetGroundEntity(plain), nullptr);
    // The answer is remembered: an entity added later is not seen.
    plain->AddComponent<ObjectGroundEntity>();
    EXPECT_EQ(GroundDetection::GetGroundEntity(plain), nullptr);

    engine::GameObject* road = Ground("Road", GroundType::Asphalt);
    IGroundEntity* entity = GroundDetection::GetGroundEntity(road);
    ASSERT_NE(entity, nullptr);
    // The second query has to give back the very entity the first one found.
    EXPECT_EQ(GroundDetection::GetGroundEntity(road), entity);

    // Only the object itself counts, not its parents.
    engine::GameObject* child = engine::GameObject::Create("Marking", road->transform());
    EXPECT_EQ(GroundDetection::GetGroundEntity(child), nullptr);
    EXPECT_EQ(GroundDetection::GetGroundEntity(nullptr), nullptr);
}

TEST_F(GroundDetectionTest, QueriesWithoutRegistryAnswerEmpty) {
    engine::LogCapture log;
    GroundConfigPtr config = GroundDetection::GetGroundConfig(GroundType::Sand);
    // Without a registry the config query still answers an object with blank values, type Default
    // and stiffness 0, so this case differs from the null given by a registry that has no default.
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GroundType, GroundType::Default);
    EXPECT_EQ(config->WheelStiffness, 0.0f);
    EXPECT_EQ(GroundDetection::GetGroundEntity(engine::GameObject::Create("Road")), nullptr);
    // One message comes from the config query and one from the entity query: each failed query
    // logs for itself.
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"Scene without GroundDetection", "Scene without GroundDetection"}));
    EXPECT_EQ(GroundDetection::Instance(), nullptr);  // only the default query creates one
}

TEST_F(GroundDetectionTest, DefaultQueryCreatesTheRegistryExactlyOnce) {
    engine::LogCapture log;
    GroundConfigPtr first = GroundDetection::GetDefaultGroundConfig();
    GroundConfigPtr second = GroundDetection::GetDefaultGroundConfig();
    // One object and one log line after two calls show that the second call used the registry made
    // by the first.
    EXPECT_EQ(engine::FindObjectsOfType<GroundDetection>().size(), 1u);
    EXPECT_EQ(log.Count("GroundDetection has been created"), 1);
    EXPECT_TRUE(log.errors().empty());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GroundType, GroundType::Asphalt);
}

// The shipped surfaces: asphalt grips most, sand least, and every type has its own config.
TEST_F(GroundDetectionTest, ShippedConfigsRankTheSurfaces) {
    // This query has to come first because it creates the registry. GetGroundConfig alone would
    // log an error and answer a blank config.
    ASSERT_NE(GroundDetection::GetDefaultGroundConfig(), nullptr);
    const float asphalt = GroundDetection::GetGroundConfig(GroundType::Asphalt)->WheelStiffness;
    const float sand = GroundDetection::GetGroundConfig(GroundType::Sand)->WheelStiffness;
    for (GroundType t : {GroundType::Default, GroundType::Ground, GroundType::Gravel, GroundType::Dirt,
                         GroundType::Desert}) {
        GroundConfigPtr c = GroundDetection::GetGroundConfig(t);
        // A type without a config of its own would come back as the default asphalt one, and this
        // comparison catches that.
        EXPECT_EQ(c->GroundType, t);
        // Both comparisons are strict, so a surface that merely ties with asphalt or sand fails.
        EXPECT_LT(c->WheelStiffness, asphalt);
        EXPECT_GT(c->WheelStiffness, sand);
    }
}

}  // namespace
}  // namespace curbside
