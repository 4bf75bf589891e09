// Pursuit drivers in real cars on the proving ground: which targets a waiting pursuer notices (close
// by whatever stands between, further off only ahead and in sight), a chase after a target that
// comes out from behind a wall and drives away along a route, and a pursuer that drives into a wall
// and backs up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "src/ai/AIPath.h"
#include "src/ai/PursuitAIConfigAsset.h"
#include "src/ai/PursuitAIControl.h"
#include "src/ai/RaceAIConfigAsset.h"
#include "src/ai/RaceAIControl.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/AIScenarioFixture.h"

namespace curbside {
namespace {

using engine::Quaternion;
using engine::Vector3;

class PursuitAITest : public scenarios::AIScenario {
protected:
    // The police settings with a sight test every half second, so the cases run short, and room to
    // catch up with a target at 16 m/s.
    static std::shared_ptr<PursuitAIConfigAsset> Settings() {
        engine::DataErrors errors;
        auto loaded = std::dynamic_pointer_cast<PursuitAIConfigAsset>(
            BaseAIConfigAsset::Load("ai/PursuitAI_Police", errors));
        EXPECT_TRUE(loaded) << errors.ToString();
        auto s = std::make_shared<PursuitAIConfigAsset>(loaded ? *loaded : PursuitAIConfigAsset{});
        s->PursuitAIConfig.HitDellayTime = 0.5f;
        s->AIConfig.MaxSpeed = 24.0f;
        return s;
    }
    static PursuitAIControl* Pursuer(Vector3 at, float heading, engine::GameObject* target) {
        engine::GameObject* go = Car("SportsCoupe", at, heading);
        if (!go)
            return nullptr;
        auto* driver = go->AddComponent<PursuitAIControl>();
        driver->AIConfigAsset = Settings();
        driver->TargetRB = target ? target->GetComponent<engine::Rigidbody>() : nullptr;
        return driver;
    }
    static float Gap(const engine::GameObject* a, const PursuitAIControl* b) {
        return (a->transform()->position() - b->transform()->position()).magnitude();
    }
};

TEST_F(PursuitAITest, AWaitingPursuerNoticesATargetCloseByOrAheadInSightAndNoOther) {
    struct Case {
        const char* what;
        Vector3 target;  // the pursuer waits at (0, 0, 300) facing +z
        bool wall;       // a wall across the straight at z = 315 (between them when the target is ahead)
        bool noticed;
    };
    const Case cases[] = {
        {"25 m behind, a wall between", {0, 0.05f, 275}, true, true},
        {"25 m ahead, a wall between", {0, 0.05f, 325}, true, true},
        {"70 m ahead behind a wall", {0, 0.05f, 370}, true, false},
        {"80 m ahead in plain view", {0, 0.05f, 380}, false, true},
        {"100 m behind in plain view", {0, 0.05f, 200}, false, false},
        {"170 m ahead in plain view, beyond the sight range", {0, 0.05f, 470}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.wall)
            Wall({0, 1.5f, 315.0f}, {30, 3, 1});
        engine::GameObject* target = Car("Hatchback", c.target, 0.0f);
        ASSERT_NE(target, nullptr);
        target->GetComponent<CarController>()->StartEngineAtCreation = false;  // parked, brake held
        PursuitAIControl* p = Pursuer({0, 0.05f, 300}, 0.0f, target);
        ASSERT_NE(p, nullptr);
        float noticedAt = -1.0f;
        for (int i = 0; i < static_cast<int>(4.0f / kDt) && noticedAt < 0.0f; ++i) {
            engine_->RunFrames(1);
            EXPECT_TRUE(p->InPursuit() || p->HandBrake()) << "waiting with the handbrake on";
            if (p->InPursuit())
                noticedAt = engine::Time::time();
        }
        EXPECT_EQ(noticedAt >= 0.0f, c.noticed);
        if (c.noticed)
            EXPECT_LT(noticedAt, 0.7f) << "at the first step close by, at the first sight test further off";
        else
            EXPECT_GT(p->LastHitTime(), 3.0f) << "it kept looking";
    }
}

TEST_F(PursuitAITest, ATargetComingOutFromBehindAWallIsChasedAndKeptCloseAlongItsRoute) {
    // 20 m ahead of the pursuer, the wall hides everything within about 16° of straight ahead.
    Wall({0, 1.5f, 350.0f}, {12, 3, 1});
    // The target's route: from behind the wall out to the side and away up the field, winding.
    std::vector<Vector3> route = {{0, 0, 390},  {0, 0, 400},  {12, 0, 415}, {30, 0, 425},
                                  {50, 0, 435}, {65, 0, 450}, {70, 0, 475}};
    for (float z = 500.0f; z <= 1300.0f; z += 25.0f)
        route.push_back({70.0f + 30.0f * std::sin((z - 500.0f) / 120.0f), 0, z});
    AIPath* path = Path(route, false, 0.0f, 16.0f);
    engine::GameObject* target = Car("Hatchback", {0, 0.05f, 390.0f}, 0.0f);
    PursuitAIControl* p = Pursuer({0, 0.05f, 330.0f}, 0.0f, target);
    ASSERT_TRUE(target && p);
    auto* runner = target->AddComponent<RaceAIControl>();
    runner->AIPath = path;
    auto runnerSettings = std::make_shared<RaceAIConfigAsset>();
    runnerSettings->AIConfig.MaxSpeed = 16.0f;
    runner->AIConfigAsset = runnerSettings;

    // Behind the wall the target goes unnoticed while it starts off.
    Seconds(3.0f);
    ASSERT_GT(p->LastHitTime(), 2.0f);
    // Out in the open, the next sight tests catch it.
    float noticedAt = -1.0f;
    for (int i = 0; i < static_cast<int>(20.0f / kDt) && noticedAt < 0.0f; ++i) {
        engine_->RunFrames(1);
        if (p->InPursuit())
            noticedAt = engine::Time::time();
    }
    ASSERT_GT(noticedAt, 0.0f) << "never noticed the target";
    const float noticedGap = Gap(target, p);
    std::printf("pursuit: noticed at %.1f s, %.0f m away, the target %.1f m from the line behind the wall\n",
                noticedAt, noticedGap, std::fabs(target->transform()->position().x));
    EXPECT_GT(noticedGap, 30.0f) << "by sight, not by being close";
    // The chase: caught up within 25 s, then kept within 30 m to the end of the route.
    float caughtAt = -1.0f, widest = 0.0f, gapSum = 0.0f;
    int gapSamples = 0;
    for (int i = 0; i < static_cast<int>(120.0f / kDt) && !runner->Finished(); ++i) {
        engine_->RunFrames(1);
        ASSERT_TRUE(p->InPursuit()) << "a chase never stops";
        const float gap = Gap(target, p);
        if (caughtAt < 0.0f && gap < 20.0f)
            caughtAt = engine::Time::time();
        if (caughtAt > 0.0f) {
            widest = std::max(widest, gap);
            gapSum += gap;
            ++gapSamples;
        }
    }
    const float meanGap = gapSamples > 0 ? gapSum / static_cast<float>(gapSamples) : 0.0f;
    std::printf(
        "pursuit: caught up %.1f s after noticing, then %.1f m behind on average, at most %.1f m; %d back-ups, "
        "%d resets\n",
        caughtAt - noticedAt, meanGap, widest, p->ReverseCount(), p->ResetCount());
    std::printf("pursuit: the target %s its route at %.1f s, %d back-ups, %d resets\n",
                runner->Finished() ? "finished" : "did not finish", engine::Time::time(),
                runner->ReverseCount(), runner->ResetCount());
    ASSERT_GT(caughtAt, 0.0f) << "never caught up";
    EXPECT_LT(caughtAt - noticedAt, 25.0f);
    // On its tail: the pursuer bumps the target, and a bump can drop it back for a moment (by how far
    // shifts with any small change to the dented bodies), so the gap is held on average and bounded.
    EXPECT_LT(meanGap, 20.0f);
    EXPECT_LT(widest, 45.0f);
    EXPECT_EQ(p->ResetCount(), 0);
    EXPECT_TRUE(runner->Finished()) << "the target got to the end of its route";
}

TEST_F(PursuitAITest, AgainstAWallThePursuerBacksUpThenResetsWhenStuckAgainSoonAfter) {
    Wall({0, 1.5f, 312.0f}, {30, 3, 1});
    Seconds(6.5f);  // a car stuck in the first 6 s of game time would be reset at once
    engine::GameObject* target = Car("Hatchback", {0, 0.05f, 325.0f}, 0.0f);
    ASSERT_NE(target, nullptr);
    target->GetComponent<CarController>()->StartEngineAtCreation = false;
    PursuitAIControl* p = Pursuer({0, 0.05f, 302.0f}, 0.0f, target);
    ASSERT_NE(p, nullptr);
    // A back-up, the roll out of it and the run back to the wall take about 6 s, as long as the
    // shipped window; a wider one makes "stuck again soon after" certain rather than a matter of tenths.
    auto settings = Settings();
    settings->AIConfig.BetweenReverseTimeForReset = 10.0f;
    p->AIConfigAsset = settings;
    float zAtReverse = 0.0f, zMin = 1e9f;
    bool reversed = false;
    for (int i = 0; i < static_cast<int>(25.0f / kDt) && p->ResetCount() == 0; ++i) {
        engine_->RunFrames(1);
        const float z = p->transform()->position().z;
        if (p->Reverse() && !reversed) {
            reversed = true;
            zAtReverse = z;
            EXPECT_FLOAT_EQ(p->Acceleration(), 0.0f);
            EXPECT_GT(p->BrakeReverse(), 0.1f);
        }
        if (p->Reverse())
            zMin = std::min(zMin, z);
    }
    EXPECT_TRUE(p->InPursuit()) << "the target 23 m away, behind the wall";
    ASSERT_TRUE(reversed) << "the pursuer never backed up";
    EXPECT_LT(zMin, zAtReverse - 1.0f) << "backing up moves the car away from the wall";
    EXPECT_EQ(p->ReverseCount(), 1);
    EXPECT_EQ(p->ResetCount(), 1) << "stuck again soon after backing up, the car is reset";
}

TEST_F(PursuitAITest, WithoutATargetOrOnceItIsGoneThePursuerWaitsOnItsHandbrake) {
    PursuitAIControl* lonely = Pursuer({0, 0.05f, 300.0f}, 0.0f, nullptr);
    engine::GameObject* target = Car("Hatchback", {0, 0.05f, 200.0f}, 0.0f);
    PursuitAIControl* p = Pursuer({0, 0.05f, 210.0f}, 0.0f, target);
    ASSERT_TRUE(lonely && target && p);
    Seconds(2.0f);
    EXPECT_FALSE(lonely->InPursuit());
    EXPECT_TRUE(lonely->HandBrake());
    EXPECT_LT(lonely->Car()->CurrentSpeed, 0.5f);
    ASSERT_TRUE(p->InPursuit());
    engine::Destroy(target);
    Seconds(1.0f);
    EXPECT_TRUE(p->HandBrake()) << "nothing left to chase";
    EXPECT_FLOAT_EQ(p->Acceleration(), 0.0f);
}

}  // namespace
}  // namespace curbside
