// The AI control base and progress tracking on a rig car: the settings a driver takes (its own, its
// path's, none), the boost zones, the throttle/brake pair, where on the path a car starts and how
// its progress moves on. Also the AI settings files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "src/ai/AIPath.h"
#include "src/ai/AITrigger.h"
#include "src/ai/BaseAIConfigAsset.h"
#include "src/ai/PositioningAIControl.h"
#include "src/ai/DriftAIConfigAsset.h"
#include "src/ai/PursuitAIConfigAsset.h"
#include "src/ai/RaceAIConfigAsset.h"
#include "tests/src/vehicles/CarTestRig.h"

namespace curbside {
namespace {

using engine::Vector3;
using testing::CarTest;
using testing::RigCar;
using testing::RigOptions;

// Opens the protected pedal pair to the test.
class VerticalProbe : public BaseAIControl {
public:
    using BaseAIControl::SetVertical;
    using BaseAIControl::Vertical;
    using BaseAIControl::SetBoost;
};

// Builds the paths and cars of these tests on top of the car rig. Drivers are added with their
// settings in place before the next frame, since that is when they start and look for a path and
// settings.
class AIControlTest : public CarTest {
protected:
    // A straight open path along +z at height y, 100 m long, waypoints every 25 m.
    static AIPath* StraightPath(float y, std::shared_ptr<BaseAIConfigAsset> settings = nullptr) {
        engine::GameObject* go = engine::GameObject::Create("Path");
        // Inactive while it is filled: the path prepares its waypoints when it is activated, and
        // must find all five then.
        go->SetActive(false);
        auto* path = go->AddComponent<AIPath>();
        path->LoopedPath = false;
        path->AIConfigAsset = std::move(settings);
        for (int i = 0; i <= 4; ++i) {
            engine::GameObject* w = engine::GameObject::Create("WP", go->transform());
            w->transform()->SetPosition({0, y, 25.0f * static_cast<float>(i)});
            // Two metres of overtaking room on either side and a speed limit of 30.
            path->Waypoints.push_back({w->transform(), 2, 2, 30});
        }
        go->SetActive(true);
        return path;
    }
    static RigCar AirborneCarAt(float z) {
        RigOptions o;
        o.airborne = true;
        RigCar r = BuildCar(o);
        // Body and transform are moved together, so they agree before the first frame. At a height
        // of 500 the car is level with the paths made for it and touches no ground.
        r.rb->SetPosition({0, 500, z});
        r.root->transform()->SetPosition({0, 500, z});
        return r;
    }
    template <class T = PositioningAIControl>
    static T* AddDriver(RigCar& r, AIPath* path, std::shared_ptr<BaseAIConfigAsset> settings) {
        auto* d = r.root->AddComponent<T>();
        // A driver derived straight from BaseAIControl, such as VerticalProbe, has no path member,
        // so the path argument is dropped for it at compile time.
        if constexpr (std::is_base_of_v<PositioningAIControl, T>)
            d->AIPath = path;
        d->AIConfigAsset = std::move(settings);
        return d;
    }
};

TEST_F(AIControlTest, ACarHalfwayAlongThePathStartsThereAndBecomesTheCarsControlSource) {
    AIPath* path = StraightPath(500.0f);
    RigCar r = AirborneCarAt(50.2f);
    auto* driver = AddDriver(r, path, std::make_shared<RaceAIConfigAsset>());
    Frames(1);
    ASSERT_TRUE(driver->Started());
    // The nearest sample, then at most one step on in the first physics step.
    EXPECT_NEAR(driver->ProgressDistance, 50.25f, 0.3f);
    EXPECT_EQ(r.car->CarControl.get(), static_cast<ICarControl*>(driver));
    EXPECT_EQ(driver->Car(), r.car);
    EXPECT_EQ(driver->AiDetectionMask(), 1u << 9);  // the shipped LayerForAiDetection
}

TEST_F(AIControlTest, ProgressMovesOnInStepsOfTheDistanceOfOneStepButAtLeastHalfAMetre) {
    struct Case {
        float speed, step;
    };
    // With steps of 0.02 s, 40 m/s covers 0.8 m a step, which is above the minimum and used as it
    // is. At 10 m/s a step covers 0.2 m, so the minimum of 0.5 m applies.
    for (const Case c : {Case{40.0f, 0.8f}, Case{10.0f, 0.5f}}) {
        SCOPED_TRACE(c.speed);
        AIPath* path = StraightPath(500.0f);
        // Starting at 5 m leaves the fast car room: 60 steps of 0.8 m are 48 m of the 100 m path.
        RigCar r = AirborneCarAt(5.0f);
        auto* driver = AddDriver(r, path, std::make_shared<RaceAIConfigAsset>());
        Frames(1);
        r.rb->SetVelocity({0, 0, c.speed});
        // Two frames let the progress settle at the new speed before it is measured.
        Frames(2);
        float last = driver->ProgressDistance;
        int moves = 0;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            const float step = driver->ProgressDistance - last;
            ASSERT_GE(step, 0.0f) << "progress never moves backwards";
            // A frame without a move is allowed: at 10 m/s the car needs two or three steps of 0.2
            // m to use up a move of 0.5 m.
            if (step > 0.0f) {
                // The change must be a whole multiple of the step. The added millimetre keeps
                // rounding from spoiling the remainder: 0.7995 becomes 0.8005 and leaves 0.0005,
                // where without it the remainder would be nearly the full 0.7995.
                EXPECT_NEAR(std::fmod(step + 1e-3f, c.step), 0.0f, 2e-3f) << step;
                ++moves;
            }
            last = driver->ProgressDistance;
            // The progress point never lags behind the car by more than the car moved since.
            EXPECT_GE(Vector3::Dot(driver->ProgressPoint().Direction,
                                   driver->ProgressPoint().Position - r.root->transform()->position()),
                      -c.speed * kDt - 1e-3f);
        }
        // Guards against a progress that stands still, which would pass the checks in the loop. At
        // 10 m/s, 60 steps of 0.02 s cover 12 m, or about 24 moves of 0.5 m.
        EXPECT_GT(moves, 10);
        // Car and path are removed and a frame is run to complete it, so the second case does not
        // share the scene with the first.
        engine::Destroy(r.root);
        engine::Destroy(path->gameObject());
        Frames(1);
    }
}

TEST_F(AIControlTest, WritingVerticalSplitsItIntoThrottleOrBrake) {
    RigCar r = BuildCar();
    auto* probe = r.root->AddComponent<VerticalProbe>();
    probe->SetVertical(-0.3f);
    EXPECT_FLOAT_EQ(probe->Acceleration(), 0.0f);
    EXPECT_FLOAT_EQ(probe->BrakeReverse(), 0.3f);
    // Vertical reads back the size of the pedal in use: 0.3 after writing -0.3, so the sign is
    // found in the pair and not here.
    EXPECT_FLOAT_EQ(probe->Vertical(), 0.3f);
    probe->SetVertical(0.7f);
    EXPECT_FLOAT_EQ(probe->Acceleration(), 0.7f);
    // Pressing the throttle has to release the brake, which still held 0.3 from the write before.
    EXPECT_FLOAT_EQ(probe->BrakeReverse(), 0.0f);
    EXPECT_FLOAT_EQ(probe->Pitch(), 0.0f);
}

TEST_F(AIControlTest, BoostZonesSwitchTheBoostOnWhileInsideAndLeaveOtherBoostsAlone) {
    RigCar r = BuildCar();
    auto* probe = r.root->AddComponent<VerticalProbe>();
    probe->AIConfigAsset = std::make_shared<BaseAIConfigAsset>();
    auto zone = [](const char* name, float probability) {
        engine::GameObject* go = engine::GameObject::Create(name);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        go->AddComponent<AITrigger>()->BoostProbability = probability;
        return box;
    };
    // Chances of 1 and 0 settle the draw, so the test needs no fixed random seed.
    engine::BoxCollider* sure = zone("Sure", 1.0f);
    engine::BoxCollider* never = zone("Never", 0.0f);
    engine::BoxCollider* plain = engine::GameObject::Create("Plain")->AddComponent<engine::BoxCollider>();
    Frames(1);
    // The trigger callbacks are called by hand, so where the zones and the car stand does not
    // matter.
    probe->OnTriggerEnter(*sure);
    EXPECT_TRUE(probe->Boost());
    probe->OnTriggerExit(*plain);  // leaving something else changes nothing
    EXPECT_TRUE(probe->Boost());
    probe->OnTriggerExit(*sure);
    EXPECT_FALSE(probe->Boost());
    // A zone without a chance leaves a boost from elsewhere alone, on entering and on leaving.
    probe->SetBoost(true);
    probe->OnTriggerEnter(*never);
    EXPECT_TRUE(probe->Boost());
    probe->OnTriggerExit(*never);
    EXPECT_TRUE(probe->Boost());
    probe->SetBoost(false);
    probe->OnTriggerEnter(*never);
    EXPECT_FALSE(probe->Boost());
    // Going from a granting zone straight into another ends the first one's boost.
    probe->OnTriggerEnter(*sure);
    EXPECT_TRUE(probe->Boost());
    // Entering the second zone ends the boost although no exit from the first has been reported.
    // Overlapping zones deliver enter before exit, and the boost must not outlive its zone.
    probe->OnTriggerEnter(*never);
    EXPECT_FALSE(probe->Boost());
    // A trigger as constructed has no chance and grants nothing.
    EXPECT_TRUE(AITrigger().BoostProbability == 0.0f && !AITrigger().Boost());
}

TEST_F(AIControlTest, ADriverWithoutSettingsTakesItsPathsAndWithoutEitherSwitchesOff) {
    auto pathSettings = std::make_shared<RaceAIConfigAsset>();
    pathSettings->AIConfig.MaxSpeed = 33.0f;
    AIPath* path = StraightPath(0.5f, pathSettings);
    RigCar withPath = BuildCar();
    auto* driver = AddDriver(withPath, path, nullptr);
    Frames(1);
    EXPECT_TRUE(driver->Started());
    // The pointers are equal, so the driver shares the path's settings object and does not work on
    // a copy.
    EXPECT_EQ(driver->AIConfigAsset, pathSettings);

    AIPath* bare = StraightPath(0.5f);
    RigOptions o;
    // Ten metres to the side, so the two cars do not touch.
    o.position = {10, 0.05f, 0};
    RigCar without = BuildCar(o);
    ICarControl* before = without.car->CarControl.get();
    // Capturing starts after the first driver is running, so the one expected line belongs to the
    // second.
    engine::LogCapture log;
    auto* lost = AddDriver(without, bare, nullptr);
    Frames(1);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"AIConfig not found"});
    EXPECT_FALSE(lost->enabled());
    EXPECT_EQ(without.car->CarControl.get(), before) << "the car keeps its previous control source";
}

TEST_F(AIControlTest, WithoutAnyPathInTheSceneTheDriverSwitchesOffAndABaseDriverWithoutSettingsSaysSo) {
    RigCar r = BuildCar();
    ICarControl* before = r.car->CarControl.get();
    engine::LogCapture log;
    // Settings are given, so the missing path is the one reason left for switching off.
    auto* driver = AddDriver(r, nullptr, std::make_shared<RaceAIConfigAsset>());
    Frames(1);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"AIPath not found"});
    EXPECT_FALSE(driver->enabled());
    EXPECT_EQ(r.car->CarControl.get(), before);

    // Cleared so that the next comparison sees the second driver's line alone.
    log.Clear();
    RigOptions o;
    o.position = {10, 0.05f, 0};
    RigCar other = BuildCar(o);
    // The base driver looks for no path and reports missing settings in its own words, which tells
    // its check from that of the positioning driver above.
    AddDriver<VerticalProbe>(other, nullptr, nullptr);
    Frames(1);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"AIConfigAsset is Null"});
}

TEST_F(AIControlTest, ADriverWithoutAPathFollowsTheFirstPathOfTheScene) {
    AIPath* first = StraightPath(0.5f);
    // The second path has the same shape and place, so nothing but the order of creation can
    // decide between the two.
    StraightPath(0.5f);
    RigCar r = BuildCar();
    auto* driver = AddDriver(r, nullptr, std::make_shared<RaceAIConfigAsset>());
    Frames(1);
    EXPECT_EQ(driver->AIPath.get(), first);
}

TEST_F(AIControlTest, SettingsFilesReadByTypeAndABrokenOneIsRefusedWithItsReason) {
    // Loaded through the base type; the type named in the file decides which class is created, as
    // the casts confirm.
    auto race = engine::Assets::Load<BaseAIConfigAsset>("ai/RaceAI_Normal");
    ASSERT_TRUE(race);
    EXPECT_NE(dynamic_cast<RaceAIConfigAsset*>(race.get()), nullptr);
    auto drift = std::dynamic_pointer_cast<DriftAIConfigAsset>(engine::Assets::Load<BaseAIConfigAsset>("ai/DriftAI_Show"));
    ASSERT_TRUE(drift);
    EXPECT_GT(drift->AIConfig.MaxSpeed, drift->AIConfig.MinSpeed);
    EXPECT_FLOAT_EQ(drift->DriftAIConfig.ObstacleHitDistance, 15.0f);
    auto police = std::dynamic_pointer_cast<PursuitAIConfigAsset>(engine::Assets::Load<BaseAIConfigAsset>("ai/PursuitAI_Police"));
    ASSERT_TRUE(police);
    // The layers add up as bits: 1 + 256 + 1024 + 2048 + 4096 + 8192 + 32768 + 131072 = 179457.
    EXPECT_EQ(police->PursuitAIConfig.ObstacleHitMask, 179457u) << "layers 0, 8, 10, 11, 12, 13, 15 and 17";
    EXPECT_FLOAT_EQ(police->PursuitAIConfig.VisibilityAreaIgnoreObstacle, 30.0f);
    // Kept because the content root is process-wide and is about to point at the scratch folder.
    const std::filesystem::path dir = engine::Assets::ContentRoot();
    // A broken file in a scratch content folder: unknown type.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("curbside-ai-settings-" + std::to_string(::getpid()));
    // The process id in the folder's name keeps test runs at the same time out of each other's
    // files.
    std::filesystem::create_directories(scratch / "ai");
    {
        std::ofstream(scratch / "ai" / "Odd.json") << R"({"type": "FlyingAIConfigAsset"})";
        std::ofstream(scratch / "ai" / "Typo.json") << R"({"type": "RaceAIConfigAsset", "RaceAIConfig": {"Agressiveness": 1}})";
    }
    engine::Assets::SetContentRoot(scratch);
    engine::DataErrors errors;
    // Checks that do not stop the test are used from here on, so a failure still reaches the lines
    // that restore the content root and delete the folder.
    EXPECT_FALSE(engine::Assets::Load<BaseAIConfigAsset>("ai/Odd", errors));
    EXPECT_NE(errors.ToString().find("unknown AI settings type \"FlyingAIConfigAsset\""), std::string::npos)
        << errors.ToString();
    EXPECT_NE(errors.ToString().find("Odd.json: /type"), std::string::npos) << errors.ToString();
    engine::DataErrors typo;
    // The type is known but a key is misspelled. An unknown key refuses the whole file, and the
    // error gives its place within it, so a typing mistake cannot quietly leave a default in
    // force.
    EXPECT_FALSE(engine::Assets::Load<BaseAIConfigAsset>("ai/Typo", typo));
    EXPECT_NE(typo.ToString().find("/RaceAIConfig/Agressiveness"), std::string::npos) << typo.ToString();
    // Restored before the folder is deleted, so the root never names a folder that is gone.
    engine::Assets::SetContentRoot(dir);
    std::filesystem::remove_all(scratch);
}

}  // namespace
}  // namespace curbside
