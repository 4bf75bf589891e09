// The AI path: Catmull–Rom lookups by distance on open and looped paths, the zones and limit between
// waypoints, the registry and default path, and the paths it cannot follow.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Object.h"
#include "src/ai/AIPath.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside {
namespace {

using engine::Vector3;

// A waypoint given by its position alone has no overtaking room and a limit of 10.
struct Wp {
    Vector3 at;
    float left = 0.0f, right = 0.0f, limit = 10.0f;
};

// Gives each test a new engine and small paths with known lengths. The list of paths and the
// default path are static, so tests that expect no default rely on earlier paths having gone with
// their engine.
class AIPathTest : public ::testing::Test {
protected:
    void SetUp() override { engine_ = testsupport::StartHeadlessEngine(0.02f); }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }

    static AIPath* MakePath(const std::vector<Wp>& points, bool looped, float maxLimit = 150.0f) {
        engine::GameObject* go = engine::GameObject::Create("Path");
        go->SetActive(false);  // waypoints first, then creation caches them
        auto* path = go->AddComponent<AIPath>();
        path->LoopedPath = looped;
        path->MaxSpeedLimit = maxLimit;
        for (std::size_t i = 0; i < points.size(); ++i) {
            engine::GameObject* w = engine::GameObject::Create("WP" + std::to_string(i), go->transform());
            w->transform()->SetPosition(points[i].at);
            path->Waypoints.push_back({w->transform(), points[i].left, points[i].right, points[i].limit});
        }
        go->SetActive(true);
        return path;
    }
    // Corners of a 10 m square, at distances 0, 10, 20 and 30 along the path. Zones and limits
    // differ at each corner, so a lookup that picks the wrong waypoint shows up in the values.
    static AIPath* Square(bool looped) {
        return MakePath({{{0, 0, 0}, 1, 2, 10}, {{0, 0, 10}, 3, 4, 20}, {{10, 0, 10}, 5, 6, 30}, {{10, 0, 0}, 7, 8, 40}},
                        looped);
    }

    static void ExpectSame(const RoutePoint& a, const RoutePoint& b) {
        EXPECT_NEAR((a.Position - b.Position).magnitude(), 0.0f, 1e-3f);
        // Directions get ten times the tolerance of positions.
        EXPECT_NEAR((a.Direction - b.Direction).magnitude(), 0.0f, 1e-2f);
        EXPECT_NEAR(a.OvertakeZoneLeft, b.OvertakeZoneLeft, 1e-3f);
        EXPECT_NEAR(a.OvertakeZoneRight, b.OvertakeZoneRight, 1e-3f);
        EXPECT_NEAR(a.SpeedLimit, b.SpeedLimit, 1e-3f);
    }
    // Walks the path in small steps: no jumps, no NaN, and the direction agrees with the walk.
    static void ExpectContinuous(AIPath& path, float from, float to, bool checkDirection = true) {
        RoutePoint prev = path.GetRoutePoint(from);
        // Samples lie 0.05 m apart, but a curve is not walked at an even pace, so up to 0.25 m
        // between neighbours still counts as continuous.
        for (float d = from + 0.05f; d <= to; d += 0.05f) {
            const RoutePoint p = path.GetRoutePoint(d);
            ASSERT_FALSE(std::isnan(p.Position.x) || std::isnan(p.Position.z)) << d;
            const Vector3 step = p.Position - prev.Position;
            ASSERT_LT(step.magnitude(), 0.25f) << "jump at " << d;
            // Very short steps have no dependable direction of their own, and a zero direction is
            // a valid answer where the path stands still, so both are passed over.
            if (checkDirection && step.magnitude() > 1e-3f && p.Direction.sqrMagnitude() > 0.0f) {
                EXPECT_NEAR(p.Direction.magnitude(), 1.0f, 1e-3f) << d;
                // A product above 0.5 means the two directions are less than 60 degrees apart.
                EXPECT_GT(Vector3::Dot(step.normalized(), p.Direction), 0.5f) << "direction against the walk at " << d;
            }
            prev = p;
        }
    }

    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(AIPathTest, LoopedSquareWrapsBothWaysAndIsContinuousThroughTheSeam) {
    AIPath* path = Square(true);
    // The length is the sum of the straight distances between waypoints, here four sides of 10 m,
    // although the curve itself bends away from them.
    EXPECT_FLOAT_EQ(path->Length(), 40.0f);
    // Distances wrap by the length: 45 - 40 = 5, and below, -5 + 40 = 35.
    ExpectSame(path->GetRoutePoint(45.0f), path->GetRoutePoint(5.0f));
    ExpectSame(path->GetRoutePoint(-5.0f), path->GetRoutePoint(35.0f));
    ExpectSame(path->GetRoutePoint(40.0f), path->GetRoutePoint(0.0f));
    ExpectContinuous(*path, 30.0f, 50.0f);  // across the closing segment and the seam
    // The closing segment's zones run from the last waypoint's to the first one's.
    const RoutePoint mid = path->GetRoutePoint(35.0f);
    // 35 lies halfway between the last waypoint at 30 and the first at 40: the left zone is (7 +
    // 1) / 2 = 4 and the limit (40 + 10) / 2 = 25.
    EXPECT_NEAR(mid.OvertakeZoneLeft, 4.0f, 1e-4f);
    EXPECT_NEAR(mid.SpeedLimit, 25.0f, 1e-4f);
}

TEST_F(AIPathTest, AtEachWaypointItsOwnPositionAndValuesAndBetweenThemInterpolated) {
    for (bool looped : {false, true}) {
        SCOPED_TRACE(looped ? "looped" : "open");
        AIPath* path = Square(looped);
        // The sides are 10 m long, so these distances fall exactly on the waypoints.
        const float at[4] = {0, 10, 20, 30};
        for (int i = 0; i < 4; ++i) {
            const RoutePoint p = path->GetRoutePoint(at[i]);
            EXPECT_NEAR((p.Position - path->Waypoints[static_cast<std::size_t>(i)].position()).magnitude(), 0.0f, 1e-4f);
            EXPECT_FLOAT_EQ(p.OvertakeZoneLeft, 1.0f + 2.0f * static_cast<float>(i));
            EXPECT_FLOAT_EQ(p.OvertakeZoneRight, 2.0f + 2.0f * static_cast<float>(i));
            EXPECT_FLOAT_EQ(p.SpeedLimit, 10.0f * static_cast<float>(i + 1));
        }
        const RoutePoint q = path->GetRoutePoint(12.5f);  // a quarter into the second segment
        // A quarter of the way from the second waypoint to the third: 3 + 0.25 * 2 = 3.5 on the
        // left, 4 + 0.25 * 2 = 4.5 on the right, and a limit of 20 + 0.25 * 10 = 22.5.
        EXPECT_NEAR(q.OvertakeZoneLeft, 3.5f, 1e-4f);
        EXPECT_NEAR(q.OvertakeZoneRight, 4.5f, 1e-4f);
        EXPECT_NEAR(q.SpeedLimit, 22.5f, 1e-4f);
        // Direction of travel along the second segment is +x.
        EXPECT_GT(path->GetRoutePoint(15.0f).Direction.x, 0.9f);
    }
}

TEST_F(AIPathTest, OpenPathEndsAtItsLastWaypointAndStartsAtItsFirst) {
    AIPath* path = Square(false);
    EXPECT_FLOAT_EQ(path->Length(), 30.0f);
    // The end itself is included: at exactly 30 the direction is already zero, as it is beyond.
    for (float d : {30.0f, 31.0f, 500.0f}) {
        const RoutePoint p = path->GetRoutePoint(d);
        EXPECT_NEAR((p.Position - Vector3{10, 0, 0}).magnitude(), 0.0f, 1e-4f) << d;
        EXPECT_EQ(p.Direction, Vector3::zero()) << d;
    }
    // An open path does not wrap: a negative distance gives the first waypoint with its own zone
    // and limit, however far back it lies.
    for (float d : {-0.01f, -3.0f, -100.0f}) {
        const RoutePoint p = path->GetRoutePoint(d);
        EXPECT_NEAR((p.Position - Vector3{0, 0, 0}).magnitude(), 0.0f, 1e-4f) << d;
        EXPECT_FLOAT_EQ(p.OvertakeZoneLeft, 1.0f);
        EXPECT_FLOAT_EQ(p.SpeedLimit, 10.0f);
    }
    // The first segment uses the first waypoint twice as outer control point, the last the last.
    EXPECT_NEAR((path->GetRoutePoint(5.0f).Position -
                 AIPath::CatmullRom({0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {10, 0, 10}, 0.5f))
                    .magnitude(),
                0.0f, 1e-4f);
    // 25 is halfway along the last segment, from 20 to 30, hence the parameter 0.5. The last
    // corner is passed twice because no waypoint follows it.
    EXPECT_NEAR((path->GetRoutePoint(25.0f).Position -
                 AIPath::CatmullRom({0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {10, 0, 0}, 0.5f))
                    .magnitude(),
                0.0f, 1e-4f);
    // Stops just short of 30, where the direction drops to zero.
    ExpectContinuous(*path, 0.0f, 29.9f);
}

TEST_F(AIPathTest, SpeedLimitsAreClampedIntoZeroToTheMaximum) {
    AIPath* path = MakePath({{{0, 0, 0}, 0, 0, 200}, {{0, 0, 10}, 0, 0, -5}, {{0, 0, 20}, 0, 0, 60}}, false, 150.0f);
    // The clamped values are written back into the waypoints, so code that reads them directly
    // sees the same limits as a lookup: 200 becomes 150, -5 becomes 0 and 60 stays.
    EXPECT_FLOAT_EQ(path->Waypoints[0].SpeedLimit, 150.0f);
    EXPECT_FLOAT_EQ(path->Waypoints[1].SpeedLimit, 0.0f);
    EXPECT_FLOAT_EQ(path->GetRoutePoint(0.0f).SpeedLimit, 150.0f);
    EXPECT_FLOAT_EQ(path->GetRoutePoint(10.0f).SpeedLimit, 0.0f);
    EXPECT_FLOAT_EQ(path->GetRoutePoint(20.0f).SpeedLimit, 60.0f);
}

TEST_F(AIPathTest, DuplicateWaypointsGiveNoGapsAndNoNaN) {
    for (bool looped : {false, true}) {
        SCOPED_TRACE(looped ? "looped" : "open");
        // Two segments have no length, one in the middle and one at the end. A fraction taken
        // along them would divide by zero and spread NaN into the position. The walk below also
        // runs a metre past both ends, to cover clamping on the open path and wrapping on the
        // looped one.
        AIPath* path = MakePath({{{0, 0, 0}}, {{0, 0, 10}}, {{0, 0, 10}}, {{10, 0, 20}}, {{20, 0, 20}}, {{20, 0, 20}}},
                                looped);
        ASSERT_GT(path->Length(), 0.0f);
        // The doubled corner turns sharply, so only the walk itself is checked there.
        ExpectContinuous(*path, -1.0f, path->Length() + 1.0f, false);
        const RoutePoint at = path->GetRoutePoint(10.0f);  // on the doubled waypoint
        EXPECT_NEAR((at.Position - Vector3{0, 0, 10}).magnitude(), 0.0f, 1e-4f);
    }
}

TEST_F(AIPathTest, OneWaypointAnswersThatWaypointStandingStill) {
    // Looped on purpose: the length is zero, and the remainder of a distance divided by zero is
    // NaN, so a single waypoint has to be answered without wrapping.
    AIPath* path = MakePath({{{3, 0, 4}, 1, 2, 12}}, true);
    EXPECT_FLOAT_EQ(path->Length(), 0.0f);
    for (float d : {0.0f, 5.0f, -5.0f}) {
        const RoutePoint p = path->GetRoutePoint(d);
        EXPECT_EQ(p.Position, (Vector3{3, 0, 4}));
        EXPECT_EQ(p.Direction, Vector3::zero());
        EXPECT_FLOAT_EQ(p.SpeedLimit, 12.0f);
    }
}

TEST_F(AIPathTest, AnEmptyPathIsRefusedWithOneLineAndNeverBecomesTheDefault) {
    // Capturing starts before the path is made, because the refusal is logged while it is being
    // activated.
    engine::LogCapture log;
    AIPath* empty = MakePath({}, true);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("AIPath has no waypoints"), std::string::npos) << log.errors()[0];
    EXPECT_NE(log.errors()[0].find("[Path]"), std::string::npos);
    EXPECT_EQ(AIPath::FirstPath(), nullptr);
    // A refused path can still be asked: it has no length and answers with a zero direction.
    EXPECT_FLOAT_EQ(empty->Length(), 0.0f);
    EXPECT_EQ(empty->GetRoutePoint(3.0f).Direction, Vector3::zero());
    AIPath* real = Square(true);
    // The refused path has not used up the default, so the next valid one takes it.
    EXPECT_EQ(AIPath::FirstPath(), real);
}

TEST_F(AIPathTest, TheFirstPathCreatedIsTheDefaultUntilEveryEarlierPathIsGone) {
    AIPath* first = Square(true);
    AIPath* second = Square(false);
    EXPECT_EQ(AIPath::FirstPath(), first);
    ASSERT_EQ(AIPath::AIPaths.size(), 2u);
    // A destroyed default stays in place and counts as missing while another path lives.
    engine::Destroy(first->gameObject());
    // Destruction is completed in the frame, after which the default reads as missing.
    engine_->RunFrames(1);
    EXPECT_EQ(AIPath::FirstPath(), nullptr);
    // Creating a path clears destroyed ones from the list. The second path is still alive at that
    // moment, so the third joins it without becoming the default.
    AIPath* third = Square(true);
    EXPECT_EQ(AIPath::FirstPath(), nullptr) << "the second path was still registered";
    EXPECT_EQ(AIPath::AIPaths.size(), 2u);  // the destroyed one purged
    engine::Destroy(second->gameObject());
    engine::Destroy(third->gameObject());
    engine_->RunFrames(1);
    // With no living path left in the list, the next one created becomes the default again.
    AIPath* fourth = Square(true);
    EXPECT_EQ(AIPath::FirstPath(), fourth);
}

}  // namespace
}  // namespace curbside
