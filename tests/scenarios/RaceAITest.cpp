// Race drivers in real cars on the proving ground: round a looped path (progress through the seam),
// into a wall (back up, then reset), behind a slower car with no room to pass (slow down, no
// contact) and with room (step out and pass).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "src/ai/AIPath.h"
#include "src/ai/RaceAIConfigAsset.h"
#include "src/ai/RaceAIControl.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/AIScenarioFixture.h"

namespace curbside {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Each test builds a path or wall, puts AI cars on it and steps the engine frame by frame,
// sampling progress, position, speed and back-up or reset counts after each step. The helpers feed
// one another: Settings makes a driver's limits, Straight or Path gives the line, and RaceCar
// joins them into a running driver. Loop limits are game seconds divided by kDt, and most loops
// leave early once the awaited event shows. Events are recorded as times or extremes that start
// from impossible values such as -1 or 1e9, and the checks after the loop read those.
class RaceAITest : public scenarios::AIScenario {
protected:
    // The default limit of 40 lies above the highest MaxSpeed used with this path (30), so the
    // driver's own setting is the lower of the two. A zone of 0 leaves no room beside the line;
    // the passing test gives 4.
    static AIPath* Straight(float zone, float limit = 40.0f) {
        return Path(StraightPoints(), false, zone, limit);
    }
    // A fresh asset per call keeps two cars in one test from sharing limits, which the lead and
    // follower tests need.
    static std::shared_ptr<RaceAIConfigAsset> Settings(float maxSpeed, float aggressiveness) {
        auto s = std::make_shared<RaceAIConfigAsset>();
        s->AIConfig.MaxSpeed = maxSpeed;
        s->RaceAIConfig.Aggressiveness = aggressiveness;
        return s;
    }
    static RaceAIControl* RaceCar(const std::string& name, Vector3 at, float heading, AIPath* path,
                                  std::shared_ptr<RaceAIConfigAsset> settings) {
        return Driver<RaceAIControl>(name, at, heading, path, std::move(settings));
    }
    static Vector3 Position(RaceAIControl* d) { return d->transform()->position(); }
};

TEST_F(RaceAITest, RoundALoopedPathTheProgressNeverJumpsBackAtTheSeam) {
    std::vector<Vector3> ring;
    // Sixteen points 22.5° apart on a 45 m circle round (-200, 300). Point 0 is at (-200, 345) and
    // point 4 at (-155, 300), so the ring sets off towards +x, which is why the car starts on
    // point 0 with heading 90.
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) / 16.0f * 2.0f * engine::Mathf::PI;
        ring.push_back({-200.0f + 45.0f * std::sin(a), 0.0f, 300.0f + 45.0f * std::cos(a)});
    }
    AIPath* path = Path(ring, true, 3.0f, 18.0f);
    RaceAIControl* driver = RaceCar("Hatchback", {-200.0f, 0.05f, 300.0f + 45.0f}, 90.0f, path, Settings(40, 0.5f));
    ASSERT_NE(driver, nullptr);
    engine_->RunFrames(1);
    ASSERT_TRUE(driver->Started());
    float last = driver->ProgressDistance;
    float furthestFromLine = 0.0f;
    // Progress counts on past the path's length instead of wrapping, so 2.2 lengths crosses the
    // seam twice. The circle is about 283 m round, so that is some 622 m, or 8.9 m/s on average
    // over 70 s against a limit of 18.
    for (int i = 0; i < static_cast<int>(70.0f / kDt) && driver->ProgressDistance < 2.2f * path->Length(); ++i) {
        engine_->RunFrames(1);
        const float step = driver->ProgressDistance - last;
        // A wrap at the seam would show as a step of about minus one lap, a skipped stretch as one
        // of 2 m or more. Asserting inside the loop stops at the first bad step and names its
        // distance.
        ASSERT_GE(step, 0.0f) << "at " << last;
        ASSERT_LT(step, 2.0f) << "at " << last;
        last = driver->ProgressDistance;
        Vector3 off = Position(driver) - Vector3{-200.0f, 0.0f, 300.0f};
        off.y = 0;
        // Distance from the ring's centre less the radius is the sideways error, inside or
        // outside; height was zeroed above so that it does not count.
        furthestFromLine = std::max(furthestFromLine, std::fabs(off.magnitude() - 45.0f));
    }
    EXPECT_GT(driver->ProgressDistance, 2.0f * path->Length()) << "two laps in 70 s";
    EXPECT_LT(furthestFromLine, 4.0f);
    EXPECT_EQ(driver->ResetCount(), 0);
    EXPECT_EQ(driver->ReverseCount(), 0);
}

TEST_F(RaceAITest, FacingAWallTheCarBacksUpAndWhenStuckAgainSoonAfterItIsReset) {
    // The wall is 1 m thick, so its near face is at z = 39.5 and the car's centre starts 9.5 m
    // short of it.
    Wall({0, 1.0f, 40.0f}, {24, 2, 1});
    Seconds(6.5f);  // a car stuck in the first 6 s of game time would be reset at once
    RaceAIControl* driver = RaceCar("Hatchback", {0, 0.05f, 30.0f}, 0.0f, Straight(0.0f), Settings(30, 0.5f));
    ASSERT_NE(driver, nullptr);
    float reversedAt = -1.0f, reverseEndedAt = -1.0f, resetAt = -1.0f;
    float zAtReverse = 0.0f, zMin = 1e9f;
    for (int i = 0; i < static_cast<int>(20.0f / kDt) && resetAt < 0.0f; ++i) {
        engine_->RunFrames(1);
        if (driver->Reverse() && reversedAt < 0.0f) {
            reversedAt = engine::Time::time();
            zAtReverse = Position(driver).z;
        }
        // The lowest z is followed only until the back-up ends, so neither the run back to the
        // wall nor the move made by the reset can pass for backing up.
        if (reversedAt >= 0.0f && reverseEndedAt < 0.0f) {
            zMin = std::min(zMin, Position(driver).z);
            if (!driver->Reverse())
                reverseEndedAt = engine::Time::time();
        }
        if (driver->ResetCount() > 0)
            resetAt = engine::Time::time();
    }
    ASSERT_GT(reversedAt, 0.0f) << "the car never backed up";
    EXPECT_EQ(driver->ReverseCount(), 1);
    EXPECT_LT(zMin, zAtReverse - 1.0f) << "backing up moves the car away from the wall";
    ASSERT_GT(reverseEndedAt, reversedAt);
    EXPECT_NEAR(reverseEndedAt - reversedAt, 2.0f, 0.1f);
    ASSERT_GT(resetAt, 0.0f) << "stuck again after backing up, the car is reset";
    EXPECT_LT(resetAt - reverseEndedAt, 6.0f);
    EXPECT_EQ(driver->ReverseCount(), 1) << "reset instead of a second back-up";
}

// The follower's contacts with the car ahead.
void CountContacts(RaceAIControl* follower, RaceAIControl* lead, int& counter) {
    // Comparing bodies leaves out hits on the ground or anything else. The counter is held by
    // reference, so the caller's variable must outlive every frame that is run.
    engine::Rigidbody* leadBody = lead->GetComponent<engine::Rigidbody>();
    follower->GetComponent<CarController>()->CollisionAction.Subscribe(
        [leadBody, &counter](VehicleController*, const engine::Collision& c) {
            if (c.rigidbody() == leadBody)
                ++counter;
        });
}

TEST_F(RaceAITest, BehindASlowerCarWithNoRoomToPassItSlowsDownAndKeepsOffIt) {
    AIPath* path = Straight(0.0f);
    RaceAIControl* lead = RaceCar("HeavyAWD", {0, 0.05f, 40.0f}, 0.0f, path, Settings(8, 0.5f));
    // The follower starts 35 m behind and may go 7 faster than the lead, so it must close up and
    // then has to brake.
    RaceAIControl* follower = RaceCar("SportsCoupe", {0, 0.05f, 5.0f}, 0.0f, path, Settings(15, 0.0f));
    ASSERT_TRUE(lead && follower);
    int contacts = 0;
    CountContacts(follower, lead, contacts);
    float minGap = 1e9f, fastest = 0.0f;
    for (int i = 0; i < static_cast<int>(40.0f / kDt); ++i) {
        engine_->RunFrames(1);
        minGap = std::min(minGap, Position(lead).z - Position(follower).z);
        if (i > 5.0f / kDt)
            fastest = std::max(fastest, follower->Car()->CurrentSpeed);
    }
    EXPECT_EQ(contacts, 0);
    EXPECT_GT(minGap, 4.5f) << "centre to centre; the cars are about 4.3 m long";
    // 11 lies between the lead's 8 and the follower's own 15, so reaching it shows the follower
    // was not merely matching the lead from the start.
    EXPECT_GT(fastest, 11.0f) << "the follower closed up at its own pace first";
    EXPECT_NEAR(follower->Car()->CurrentSpeed, lead->Car()->CurrentSpeed, 2.0f) << "then matched the car ahead";
    EXPECT_NE(follower->AheadRB(), nullptr);
    EXPECT_FLOAT_EQ(follower->CurrentHorizontalOffset, 0.0f) << "no room: it stays on the line";
}

TEST_F(RaceAITest, WithRoomBesideTheLineItStepsIntoTheOvertakeZoneAndGetsPast) {
    AIPath* path = Straight(4.0f);
    RaceAIControl* lead = RaceCar("HeavyAWD", {0, 0.05f, 40.0f}, 0.0f, path, Settings(9, 0.5f));
    RaceAIControl* follower = RaceCar("SportsCoupe", {0, 0.05f, 5.0f}, 0.0f, path, Settings(14, 0.5f));
    ASSERT_TRUE(lead && follower);
    int contacts = 0;
    CountContacts(follower, lead, contacts);
    float widest = 0.0f, passedAt = -1.0f;
    for (int i = 0; i < static_cast<int>(50.0f / kDt) && passedAt < 0.0f; ++i) {
        engine_->RunFrames(1);
        widest = std::max(widest, std::fabs(Position(follower).x));
        // Positions are car centres, so 8 m ahead with cars about 4.3 m long leaves a clear gap of
        // more than 3 m. At 14 against 9, making up 35 + 8 m takes about 9 s at full speed, well
        // within the 50 s.
        if (Position(follower).z > Position(lead).z + 8.0f)
            passedAt = engine::Time::time();
    }
    EXPECT_GT(widest, 2.0f) << "it stepped out of the line";
    // The offset must stay within the 4 m zone given to the path, on either side; the small extra
    // allows for float rounding.
    EXPECT_LE(std::fabs(follower->CurrentHorizontalOffset), 4.0f + 1e-4f);
    ASSERT_GT(passedAt, 0.0f) << "never got past";
    EXPECT_EQ(contacts, 0);
}

}  // namespace
}  // namespace curbside
