/*
 * Applies layer settings from the shipped asset and from sets built by hand, then checks what the
 * physics queries report. The settings live in the one shared PhysicsWorld and would outlast a
 * test, so the fixture resets them after each.
 */
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/LogCapture.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {
struct PhysicsLayersTest : ::testing::Test {
    void TearDown() override { PhysicsWorld::Instance().ResetSettings(); }
};
}  // namespace

TEST_F(PhysicsLayersTest, ShippedAssetLoadsAndNamesTheAiLayer) {
    Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    auto layers = Assets::Load<PhysicsLayers>("PhysicsLayers");
    ASSERT_TRUE(layers);
    EXPECT_EQ(layers->LayerIndex("AiDetection"), 9);
    EXPECT_EQ(layers->LayerIndex("NoSuchLayer"), -1);
    EXPECT_TRUE(ApplyPhysicsLayers("PhysicsLayers"));
    Assets::Clear();
}

TEST_F(PhysicsLayersTest, IgnoredPairsReachTheMatrixBothWays) {
    PhysicsLayers layers;
    layers.Gravity = {0, -3, 0};
    layers.IgnoredPairs = {{{8, 9}}, {{3, 3}}};
    ASSERT_TRUE(ApplyPhysicsLayers(layers));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    // A layer may be paired with itself, which stops its own members from colliding with each
    // other.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 3));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 9));
    EXPECT_FLOAT_EQ(Physics::gravity().y, -3.0f);
}

TEST_F(PhysicsLayersTest, LayerOutsideTheRangeKeepsTheCurrentSettings) {
    PhysicsLayers bad;
    bad.IgnoredPairs = {{{1, 32}}};
    bad.Gravity = {0, 5, 0};
    LogCapture log;
    EXPECT_FALSE(ApplyPhysicsLayers(bad));
    // Layer 32 must not be clamped to 31 either. The gravity check below shows that a refused set
    // is dropped whole, not applied up to the bad pair.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(1, 31));
    EXPECT_FLOAT_EQ(Physics::gravity().y, -9.81f);
    ASSERT_EQ(log.errors().size(), 1u);
}
