// Every level of the game scene driven from its spawn through its gates to its finish by a test
// driver that follows the level's own driving line through the player's input (real physics, real
// triggers); the completed level hands over to the next. One test case per level, so they run in
// parallel. Also: the next-car key switches the player to another car of the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/game/GameController.h"
#include "src/game/LevelFile.h"
#include "src/game/LevelObjects.h"
#include "src/game/LevelRoute.h"
#include "src/game/NotificationCenter.h"
#include "src/game/Orb_CheckPointCollisionDetection.h"
#include "src/game/Orb_FinishLineCollisionDetection.h"
#include "src/player/CarControllerInput.h"
#include "src/player/PlayerController.h"
#include "tests/scenarios/GameTestSupport.h"

namespace curbside {
namespace {

constexpr int kLevels = 14;      // the driving, parking, night and off-road levels the Game scene names
constexpr int kAllLevels = 20;   // then the race (its own scenario), the bike's trail and the two trailer levels (the autopilot's),
                                 // the drift show and the pursuit (the autopilot's too)

using engine::Vector3;

class Completion : public engine::Behaviour, public NotificationObserver {
public:
    int completed = 0;
    void LevelCompleted() { ++completed; }
    NOTIFICATION_HANDLERS(Completion, LevelCompleted)
};

// Drives the player's car along a level's line: steers at a point a little way ahead (or, on a
// stretch marked for reversing, aims the tail at it), keeps to the route's speed limits and brakes
// down to a stop at the line's end and wherever it changes direction.
class LineDriver : public engine::Behaviour {
public:
    const LevelLine* Line = nullptr;
    std::vector<float> Limits;          // per waypoint (m/s)
    std::vector<bool> Reverse;          // per waypoint: the stretch toward it is driven backwards
    engine::Ref<CarControllerInput> Input;
    engine::Ref<CarController> Car;
    float progress = 0.0f;              // along the line (m)

    void FixedUpdate() override {
        if (!Line || !Input || !Car || !Car->gameObject()->activeInHierarchy())
            return;
        const Vector3 p = Car->transform()->position();
        Track(p);
        const int seg = Segment(progress + 0.3f);
        const bool reverse = Reverse[static_cast<std::size_t>(seg)];
        // Where this direction of travel ends: the next change of direction or the line's end.
        float stop = Line->Length();
        const auto& at = Line->pointDistances();
        for (std::size_t i = static_cast<std::size_t>(seg) + 1; i < at.size(); ++i)
            if (Reverse[i] != reverse) {
                stop = at[i - 1];
                break;
            }
        const float speed = Car->CurrentSpeed;
        const float toStop = stop - progress;
        if (toStop < 0.6f && stop < Line->Length() && speed < 0.4f) {
            // Changed direction: carry on past the turning point.
            progress = stop + 0.7f;
            return;
        }
        const float lookAhead = std::clamp(speed * 0.8f, 2.5f, 9.0f);
        const Vector3 target = Line->PoseAt(std::min(progress + lookAhead, stop + 1.0f)).position;
        Vector3 to = target - p;
        to.y = 0;
        Vector3 heading = Car->transform()->forward() * (reverse ? -1.0f : 1.0f);
        heading.y = 0;
        float angle = std::atan2(to.x, to.z) - std::atan2(heading.x, heading.z);
        angle = std::atan2(std::sin(angle), std::cos(angle)) * engine::Mathf::Rad2Deg;
        Input->SetSteer(engine::Mathf::Clamp((reverse ? -angle : angle) / 18.0f, -1.0f, 1.0f));

        // Speed: the limit here, and no faster than lets the car stop where this direction ends.
        const float limit = std::min(Limit(progress), reverse ? 2.0f : 1e9f);
        const float wanted = std::min(limit, std::sqrt(2.0f * 2.5f * std::max(toStop - 0.3f, 0.0f)) + 0.3f);
        const float moving = Vector3::Dot(Car->RB->velocity(), Car->transform()->forward());
        const bool wrongWay = reverse ? moving > 0.3f : moving < -0.3f;
        float pedal = wanted > speed ? std::min(1.0f, 0.25f + (wanted - speed) * 0.4f) : 0.0f;
        float brake = speed > wanted + 0.8f || wrongWay ? std::min(1.0f, (speed - wanted) * 0.5f + 0.3f) : 0.0f;
        if (reverse) {
            if (Car->CurrentGear() < 0) {
                // In reverse gear the brake pedal drives and the accelerator brakes.
                std::swap(pedal, brake);
            } else {
                // Still in a forward gear (rolling on past the turning point): the accelerator would
                // drive on forward, so brake to a stop, and holding the brake then selects reverse.
                brake = std::max(pedal, brake);
                pedal = 0.0f;
            }
        }
        Input->SetAcceleration(pedal);
        Input->SetBrakeReverse(brake);
    }

private:
    int Segment(float s) const {
        const auto& at = Line->pointDistances();
        int i = 1;
        while (i + 1 < static_cast<int>(at.size()) && at[static_cast<std::size_t>(i)] < s) ++i;
        return i;
    }
    float Limit(float s) const {
        const auto& at = Line->pointDistances();
        const int i = Segment(s);
        const float a = at[static_cast<std::size_t>(i - 1)], b = at[static_cast<std::size_t>(i)];
        const float t = b > a ? std::clamp((s - a) / (b - a), 0.0f, 1.0f) : 0.0f;
        return engine::Mathf::Lerp(Limits[static_cast<std::size_t>(i - 1)], Limits[static_cast<std::size_t>(i)], t);
    }
    // Progress moves to the nearest point of the line in a window around the last one, so stretches
    // that double back (reverse parking) are not mistaken for each other.
    void Track(Vector3 p) {
        float best = 1e30f, bestS = progress;
        for (float s = std::max(0.0f, progress - 2.0f); s <= std::min(Line->Length(), progress + 4.0f); s += 0.1f) {
            Vector3 d = Line->PoseAt(s).position - p;
            d.y = 0;
            if (d.sqrMagnitude() < best) {
                best = d.sqrMagnitude();
                bestS = s;
            }
        }
        progress = std::max(progress, bestS);
    }
};

class GameLevelDriveTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("curbside-level-drive-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        scenarios::InstallGameSystems(*engine_);
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(dataDir_);
    }

    GameController* StartLevel(int level) {
        engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, level);
        EXPECT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        engine_->RunFrames(2);
        GameController* game = GameController::Instance();
        EXPECT_NE(game, nullptr);
        return game;
    }

    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dataDir_;
};

TEST_P(GameLevelDriveTest, DrivenFromSpawnThroughEveryGateToTheFinish) {
    const int level = GetParam();
    GameController* game = StartLevel(level);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->LevelCount(), kAllLevels);
    ASSERT_EQ(game->CurrentLevel(), level);
    auto* objects = game->Levels[static_cast<std::size_t>(level - 1)]->GetComponent<LevelObjects>();
    ASSERT_NE(objects, nullptr);
    ASSERT_TRUE(objects->built()) << "the level's content is built when it is shown";
    const LevelFile* file = objects->level();
    auto* route = game->Levels[static_cast<std::size_t>(level - 1)]->GetComponentInChildren<LevelRoute>();
    ASSERT_NE(route, nullptr);

    auto* watcher = engine::GameObject::Create("Watcher")->AddComponent<Completion>();
    NotificationCenter::DefaultCenter()->AddObserver(watcher, "LevelCompleted");
    auto* driver = engine::GameObject::Create("Driver")->AddComponent<LineDriver>();
    driver->Line = &file->line();
    for (const LevelWaypoint& w : route->Waypoints) {
        driver->Limits.push_back(w.SpeedLimit);
        driver->Reverse.push_back(w.Reverse);
    }
    driver->Car = game->PlayerCar1();
    driver->Input = game->Player1()->GetComponentInChildren<CarControllerInput>();
    ASSERT_TRUE(driver->Input);
    driver->Input->SetPollingSuspended(true);  // the driver's values, not the keyboard's

    const int maxFrames = 50 * 150;  // 150 s of game time
    int frames = 0;
    for (; frames < maxFrames && watcher->completed == 0; ++frames) engine_->RunFrames(1);

    CarController* car = game->PlayerCar1();
    const Vector3 at = car->transform()->position();
    engine::GameObject* gates = game->Checkpoints[static_cast<std::size_t>(level - 1)].get();
    ASSERT_EQ(gates->ChildCount(), 4);
    for (int i = 0; i < gates->ChildCount(); ++i) {
        engine::GameObject* gate = gates->ChildObject(i);
        SCOPED_TRACE(gate->name());
        if (auto* checkpoint = gate->GetComponent<Orb_CheckPointCollisionDetection>())
            EXPECT_TRUE(checkpoint->CheckPointPassed);
        else if (auto* finish = gate->GetComponent<Orb_FinishLineCollisionDetection>())
            EXPECT_TRUE(finish->FinishLinePassed);
        else
            ADD_FAILURE() << "not a gate";
    }
    ASSERT_EQ(watcher->completed, 1) << "level " << level << " (" << file->name() << ") not completed: car at "
                                     << at.x << ", " << at.y << ", " << at.z << ", " << driver->progress << " m of "
                                     << file->line().Length() << " m along the line";
    std::printf("level %d (%s) driven in %.1f s\n", level, file->name().c_str(), frames * 0.02f);

    // The next level starts (after the last one, the first again).
    game->NextLevel();
    engine_->RunFrames(2);
    GameController* next = GameController::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->CurrentLevel(), level == kAllLevels ? 1 : level + 1);
    ASSERT_NE(next->PlayerCar1(), nullptr);
    const Vector3 spawn = next->SpawnPoints[static_cast<std::size_t>(next->CurrentLevel() - 1)]->transform()->position();
    EXPECT_LT((next->PlayerCar1()->transform()->position() - spawn).magnitude(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Levels, GameLevelDriveTest, ::testing::Range(1, kLevels + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });


class GameNextCarTest : public GameLevelDriveTest {};

// The next-car key moves the player to the level's next car where it stands, and round again.
TEST_F(GameNextCarTest, TheNextCarKeySwitchesBetweenTheCarsOfTheLevel) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        GameController* game = StartLevel(level);
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->AllCars.size(), 3u);
        CarController* first = game->PlayerCar1();
        ASSERT_EQ(first->gameObject()->name(), "Hatchback");
        engine::InputSystem* input = engine::InputSystem::current();
        ASSERT_NE(input, nullptr);
        std::vector<std::string> driven;
        for (int press = 0; press < 3; ++press) {
            CarController* before = game->PlayerCar1();
            CarController* next = game->AllCars[static_cast<std::size_t>(press + 1) % 3].get();
            const Vector3 standing = next->transform()->position();
            input->TapKey(engine::KeyCode::N);
            engine_->RunFrames(1);
            ASSERT_EQ(game->PlayerCar1(), next);
            EXPECT_TRUE(next->IsPlayerVehicle);
            EXPECT_FALSE(before->IsPlayerVehicle);
            EXPECT_LT((next->transform()->position() - standing).magnitude(), 0.3f) << "the car is not moved";
            driven.push_back(next->gameObject()->name());
        }
        EXPECT_EQ(driven, (std::vector<std::string>{"SportsCoupe", "HeavyAWD", "Hatchback"}));
    }
}

}  // namespace
}  // namespace curbside
