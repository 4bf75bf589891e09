#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "src/effects/VehicleSoundRules.h"

namespace curbside {
namespace {

using R = VehicleSoundRules;

TEST(VehicleSoundRules, EngineLayersCrossFadeByRpm) {
    const auto three = R::LayerBands(3);
    // At the middle of the range: low on its way out, medium full, high half in.
    EXPECT_NEAR(R::LayerVolume(0, 0.5f, three), 1.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(R::LayerVolume(1, 0.5f, three), 1.0f);
    EXPECT_NEAR(R::LayerVolume(2, 0.5f, three), 0.5f, 1e-5f);
    struct Case {
        int layer;
        float t, volume;
    };
    for (const Case& c : std::vector<Case>{{0, 0.3f, 1}, {0, 0.6f, 0}, {1, 0.1f, 0}, {1, 0.9f, 0}, {2, 0.4f, 0}, {2, 1, 1}})
        EXPECT_NEAR(R::LayerVolume(c.layer, c.t, three), c.volume, 1e-5f) << c.layer << " at " << c.t;
    // Medium and high only: the high layer fades in between 0.1 and 0.3.
    const auto two = R::LayerBands(2);
    EXPECT_EQ(two, (std::vector<float>{0.3f, 1.0f}));
    EXPECT_NEAR(R::LayerVolume(1, 0.1f, two), 0.0f, 1e-5f);
    EXPECT_NEAR(R::LayerVolume(1, 0.2f, two), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(R::LayerVolume(1, 0.3f, two), 1.0f);
    // Somewhere a layer is always full, so the sum never drops below one layer's loudness.
    for (float t = 0; t <= 1.0f; t += 0.01f) {
        float loudest = 0;
        for (int i = 0; i < 3; ++i) loudest = std::max(loudest, R::LayerVolume(i, t, three));
        EXPECT_FLOAT_EQ(loudest, 1.0f) << t;
    }
    EXPECT_FLOAT_EQ(R::EnginePitch(0.5f, 1.5f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(R::RpmFactor(500, 700, 7000), 0.0f);
    EXPECT_FLOAT_EQ(R::RpmFactor(7700, 700, 7000), 1.0f);
    EXPECT_FLOAT_EQ(R::StoppedPitch(0.5f, 350, 700), 0.25f);
}

TEST(VehicleSoundRules, GroundSoundsSkidFromNineTenthsOfTheGripPeak) {
    bool skid = false;
    EXPECT_NEAR(R::GroundTargetVolume(0.9f, 0.5f, 4, skid), 0.4f, 1e-6f);
    EXPECT_TRUE(skid);
    EXPECT_FLOAT_EQ(R::GroundTargetVolume(1.5f, 0.5f, 4, skid), 1.0f);
    EXPECT_FLOAT_EQ(R::GroundTargetVolume(0.5f, 0.5f, 4, skid), 0.5f);
    EXPECT_FALSE(skid);
    // Standing still, or no wheel on this ground: silent whatever the slip.
    EXPECT_FLOAT_EQ(R::GroundTargetVolume(2.0f, 0.0f, 4, skid), 0.0f);
    EXPECT_FLOAT_EQ(R::GroundTargetVolume(2.0f, 0.5f, 0, skid), 0.0f);
    EXPECT_NEAR(R::SmoothVolume(0.0f, 1.0f, 0.02f), 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(R::SmoothVolume(0.0f, 1.0f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(R::GroundPitch(0.0f), 0.7f);
    EXPECT_FLOAT_EQ(R::GroundPitch(1.0f), 1.2f);
}

TEST(VehicleSoundRules, ImpactsPickTheFirstMatchingEventAndScaleWithSpeed) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<ColissionEvent> events = {{nullptr, 1 << 3, 0, 10}, {nullptr, -1, 0, 6}, {nullptr, -1, 6, inf}};
    EXPECT_EQ(R::FindEvent(events, 3, 5), 0);   // the earlier event wins
    EXPECT_EQ(R::FindEvent(events, 0, 5), 1);   // not on layer 3
    EXPECT_EQ(R::FindEvent(events, 0, 6), 2);   // the minimum belongs to the range, the maximum not
    EXPECT_EQ(R::FindEvent(events, 0, 1e6f), 2);
    EXPECT_EQ(R::FindEvent(std::vector<ColissionEvent>{{nullptr, 1, 0, 5}}, 2, 1), -1);
    EXPECT_FLOAT_EQ(R::ImpactVolume(10, 20), 0.5f);
    EXPECT_FLOAT_EQ(R::ImpactVolume(40, 100), 1.0f);  // a divider above 40 counts as 40
    EXPECT_FLOAT_EQ(R::ImpactVolume(20, 100), 0.5f);
    EXPECT_FLOAT_EQ(R::ImpactVolume(3, 0), 1.0f);
    EXPECT_FLOAT_EQ(R::FrictionVolume(0.8f, 0.25f, 0.5f), 0.4f);
    EXPECT_FLOAT_EQ(R::FrictionVolume(0.8f, 0.6f, 0.5f), 0.0f);
}

TEST(VehicleSoundRules, KnocksTakeTheHighestLevelThatHasAClip) {
    using K = R::Knock;
    EXPECT_EQ(R::KnockFor(0.7f, 0.2f, true, 0.4f, true, 0.6f, true), K::High);
    EXPECT_EQ(R::KnockFor(0.7f, 0.2f, true, 0.4f, true, 0.6f, false), K::Medium);
    EXPECT_EQ(R::KnockFor(0.3f, 0.2f, true, 0.4f, true, 0.6f, true), K::Low);
    EXPECT_EQ(R::KnockFor(0.1f, 0.2f, true, 0.4f, true, 0.6f, true), K::None);
}

TEST(VehicleSoundRules, WindRisesBetweenItsSpeeds) {
    EXPECT_FLOAT_EQ(R::WindFactor(50, 20, 20), 0.0f);  // equal speeds: never audible
    EXPECT_FLOAT_EQ(R::WindFactor(10, 20, 100), 0.0f);
    EXPECT_FLOAT_EQ(R::WindFactor(60, 20, 100), 0.5f);
    EXPECT_FLOAT_EQ(R::WindFactor(200, 20, 100), 1.0f);
}

}  // namespace
}  // namespace curbside
