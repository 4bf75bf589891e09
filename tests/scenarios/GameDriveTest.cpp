// Command-line drives (--drive, --record) in the game and on the proving ground, started the way the
// program starts them: in the game they go through the player's input component, and a drive of
// level 1 from a fresh data folder passes every gate and completes the level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/input/KeyCode.h"
#include "engine/input/GamepadAxis.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Mathf.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/foundation/B.h"
#include "src/game/GameController.h"
#include "src/game/GameScenes.h"
#include "src/game/NotificationCenter.h"
#include "src/game/Orb_CheckPointCollisionDetection.h"
#include "src/game/Orb_FinishLineCollisionDetection.h"
#include "src/player/CameraController.h"
#include "src/player/CarControllerInput.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarDriveFlags.h"
#include "src/vehicles/CarDriveSession.h"
#include "src/vehicles/CarScriptedControl.h"
#include "src/vehicles/CarTelemetry.h"
#include "src/vehicles/Wheel.h"
#include "tests/scenarios/GameTestSupport.h"

namespace curbside {
namespace {

// Drives the player's car with scripted command-line drives, a gamepad and the keyboard, and
// checks what reaches the car, the game and the saved data. StartDrive writes a drive file, parses
// the flags, prepares the drive and loads the chosen scene, in that order, and hands back the
// session that plays it. Two small behaviours steer along a line of points each physics step, one
// through the input component and one through a gamepad's stick. This class counts the level's
// completion notice, which ends the drive loops. The prepared drive outlives the engine, so
// TearDown has to replace it with an empty one.
class CompletionWatcher : public engine::Behaviour, public NotificationObserver {
public:
    // A count and not a flag, so a level reported complete twice fails the tests that expect
    // exactly 1.
    int completed = 0;
    void LevelCompleted() { ++completed; }
    NOTIFICATION_HANDLERS(CompletionWatcher, LevelCompleted)
};

// Steers the player's car along a line of points through the input component, the way an
// on-screen wheel would: aims at a point a little way down the line from the car.
class WaypointSteering : public engine::Behaviour {
public:
    // In driving order. Must hold at least one point before Input and Car are both set, since
    // FixedUpdate reads the current point without checking for an empty list.
    std::vector<engine::Vector3> Points;
    engine::Ref<CarControllerInput> Input;
    engine::Ref<CarController> Car;
    // A point closer than this counts as reached, and the aim moves on to the next.
    float LookAhead = 9.0f;  // m

    void FixedUpdate() override {
        // The car is switched off when the level is completed, so the steering stops there.
        if (!Input || !Car || !Car->gameObject()->activeInHierarchy())
            return;
        // Passes over points that are already close, several in one step if need be, and stays on
        // the last one when the line runs out.
        const engine::Vector3 p = Car->transform()->position();
        while (next_ + 1 < Points.size() && Flat(Points[next_] - p).magnitude() < LookAhead) ++next_;
        const engine::Vector3 to = Flat(Points[next_] - p);
        const engine::Vector3 fwd = Flat(Car->transform()->forward());
        // Positive to the right, as Horizontal is.
        const float angle = std::atan2(to.x, to.z) - std::atan2(fwd.x, fwd.z);
        // Going through sine and cosine brings the difference into -180 to 180 degrees. With the
        // target at -170 and the car at 170 the plain difference is -340, which becomes 20: a
        // slight right and not almost a full turn left.
        const float wrapped = std::atan2(std::sin(angle), std::cos(angle)) * engine::Mathf::Rad2Deg;
        // Full lock from 20 degrees on. From (0, 0, 70) facing +z, the point (12, 0, 100) lies
        // 21.8 degrees to the right: 1.09, clamped to 1. An error of 5 degrees gives 0.25.
        Input->SetSteer(engine::Mathf::Clamp(wrapped / 20.0f, -1.0f, 1.0f));
    }

private:
    // Drops the height, so a ramp adds nothing to a distance or a heading.
    static engine::Vector3 Flat(engine::Vector3 v) { return {v.x, 0.0f, v.z}; }
    // Index of the point aimed at; it only goes up, so a point once passed is not aimed at again.
    std::size_t next_ = 0;
};

// Gives every test its own engine and a folder, named after the process id, that holds the drive
// file, the recordings and the saved data.
class GameDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        dir_ = std::filesystem::temp_directory_path() / ("curbside-game-drive-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Emptied with the rest of the folder, so each test begins without saved progress and the
        // game opens on level 1.
        engine::PlayerPrefs::SetDataDirectory(dir_ / "data");
        // Each frame is 0.02 s, so 50 frames are one second of the drive's timeline.
        engine_ = std::make_unique<engine::Engine>(
            engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        scenarios::InstallGameSystems(*engine_);
    }
    void TearDown() override {
        // CarDriveFlags keeps the prepared drive outside the engine, so resetting the engine would
        // not clear it and the next test would inherit it. Preparing from an empty argument list
        // puts no drive in its place.
        engine::CommandLine none;
        CarDriveFlags::AddFlags(none);
        ASSERT_EQ(none.Parse(std::vector<std::string>{}), engine::CommandLine::Result::Ok);
        CarDriveFlags::Prepare(none);  // forgets the drive of this test
        // Before the folder is removed, since a recorder in the scene may still have its file open
        // there.
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Writes the drive file and starts the program's way: flags parsed, the drive prepared, the
    // start scene chosen and loaded. Returns the session the scene got.
    CarDriveSession* StartDrive(const std::string& driveJson, std::vector<std::string> extraArgs) {
        const std::filesystem::path drive = dir_ / "drive.json";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the drive is prepared from it.
        std::ofstream(drive) << driveJson;
        engine::CommandLine cli;
        cli.AddCoreFlags();
        GameScenes::AddFlags(cli);
        CarDriveFlags::AddFlags(cli);
        std::vector<std::string> args = {"--drive", drive.string(), "--frames", "100000"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        EXPECT_EQ(cli.Parse(args), engine::CommandLine::Result::Ok) << cli.error();
        // -1 means carry on and load a scene; the program's start has no exit code to return yet.
        EXPECT_EQ(CarDriveFlags::Prepare(cli), -1);
        // The game's own choice goes in as the default and the drive may replace it: with --scene
        // Game it stays Game, while a drive with only --car opens the ProvingGround.
        const std::string scene = CarDriveFlags::StartScene(cli, GameScenes::StartScene(cli));
        EXPECT_TRUE(engine::SceneManager::LoadSceneImmediate(scene)) << scene;
        engine_->RunFrames(2);
        auto sessions = engine::FindObjectsOfType<CarDriveSession>();
        // Null for no session and for more than one alike; callers assert that they got one.
        return sessions.size() == 1 ? sessions.front() : nullptr;
    }

    // Reads the file on disk and not the values in memory, so it shows that the level was really
    // saved. Parsing without exceptions turns a missing or broken file into a value that is no
    // object, which gives -1.
    int PersistedLevel() const {
        std::ifstream in(engine::PlayerPrefs::FilePath());
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        return j.is_object() && j.contains("CurrentLevel") ? j["CurrentLevel"].get<int>() : -1;
    }

    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dir_;
};

TEST_F(GameDriveTest, InTheGameTheDriveGoesThroughThePlayersInput) {
    CarDriveSession* session = StartDrive(R"({"keys": [{"t": 0, "Acceleration": 0.8, "Horizontal": 0.5},
                                                       {"t": 1.5, "Acceleration": 0, "BrakeReverse": 1}]})",
                                          {"--scene", "Game", "--record", (dir_ / "run.csv").string()});
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Game");
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    CarController* car = game->PlayerCar1();
    ASSERT_EQ(session->car(), car);
    auto* input = game->Player1()->GetComponentInChildren<CarControllerInput>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(session->input(), input);
    // While the script sets the values, the component leaves the devices alone, so the two do not
    // compete.
    EXPECT_TRUE(input->PollingSuspended());

    const engine::Vector3 start = car->transform()->position();
    engine_->RunFrames(60);  // 1.2 s
    // The player's input stays the car's control source and carries the script's values.
    EXPECT_EQ(car->CarControl.get(), static_cast<ICarControl*>(input));
    EXPECT_FLOAT_EQ(input->Acceleration(), 0.8f);
    EXPECT_FLOAT_EQ(input->Horizontal(), 0.5f);
    // Shows that the values get past the input component and move the car.
    EXPECT_GT((car->transform()->position() - start).magnitude(), 1.0f);

    // StartDrive's 2 frames and the 60 above make 1.24 s, still under the first key; 20 more make
    // 1.64 s, past the key at 1.5 s.
    engine_->RunFrames(20);
    EXPECT_FLOAT_EQ(input->Acceleration(), 0.0f);
    EXPECT_FLOAT_EQ(input->BrakeReverse(), 1.0f);
    EXPECT_FLOAT_EQ(input->Horizontal(), 0.5f) << "a key that does not name a value leaves it";

    // One telemetry row per physics step after the header (complete once the recorder has closed).
    engine::DestroyImmediate(car->GetComponent<CarTelemetry>());
    std::ifstream csv(dir_ / "run.csv");
    std::string header, line;
    std::getline(csv, header);
    // rfind from position 0 tests only how the header begins, so further columns may follow.
    EXPECT_EQ(header.rfind("t,x,y,z,speed", 0), 0u) << header;
    int rows = 0;
    while (std::getline(csv, line)) ++rows;
    // 82 frames have run by now; asking for 70 leaves room for steps before the recording began.
    EXPECT_GE(rows, 70);

    // When the drive is gone, the player's devices are polled again.
    engine::DestroyImmediate(session->gameObject());
    EXPECT_FALSE(input->PollingSuspended());
}

TEST_F(GameDriveTest, OnTheProvingGroundAScriptedDriverTakesTheCar) {
    // No --scene here, so the drive picks the proving ground, which has no player's input
    // component. The session then makes its own driver the car's control source.
    CarDriveSession* session =
        StartDrive(R"({"keys": [{"t": 0, "Acceleration": 1}]})", {"--car", "HeavyAWD"});
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "ProvingGround");
    CarController* car = session->car();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(session->input(), nullptr);
    ASSERT_NE(session->driver(), nullptr);
    EXPECT_EQ(car->CarControl.get(), static_cast<ICarControl*>(session->driver()));
    // Two seconds of full throttle.
    engine_->RunFrames(100);
    EXPECT_GT(car->CurrentSpeed, 2.0f);
    // The scene has no camera of its own: one follows the driven car.
    auto rigs = engine::FindObjectsOfType<CameraController>();
    ASSERT_EQ(rigs.size(), 1u);
    EXPECT_EQ(rigs.front()->Car(), car);
    ASSERT_NE(engine::Camera::main(), nullptr);
    // A loose bound: it shows that the camera came along with the car, not where the preset puts
    // it.
    EXPECT_LT((engine::Camera::main()->transform()->position() - car->transform()->position()).magnitude(),
              15.0f);
}

TEST_F(GameDriveTest, AFreshStartDrivesLevelOneThroughEveryGateToTheNextLevel) {
    // A saved level would be started instead of level 1, and the gates checked below are those of
    // level 1.
    ASSERT_FALSE(std::filesystem::exists(engine::PlayerPrefs::FilePath()));
    // Opened before the drive starts, so that no gate's message can be missed by the counts at the
    // end.
    engine::LogCapture log;
    // Throttle and brakes on a timeline; the steering follows the road's centre line.
    CarDriveSession* session = StartDrive(R"({"keys": [{"t": 0, "Acceleration": 0.7},
                                                       {"t": 9, "Acceleration": 0.35},
                                                       {"t": 40, "Acceleration": 0, "BrakeReverse": 1}]})",
                                          {"--scene", "Game"});
    ASSERT_NE(session, nullptr);
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->CurrentLevel(), 1);
    CarController* car = game->PlayerCar1();
    ASSERT_NE(session->input(), nullptr);

    auto* watcher = engine::GameObject::Create("Watcher")->AddComponent<CompletionWatcher>();
    NotificationCenter::DefaultCenter()->AddObserver(watcher, "LevelCompleted");
    // The drive's keys never name Horizontal, and a value that no key names is left alone, so this
    // behaviour can steer through the same input component that carries the script's throttle.
    auto* steering = engine::GameObject::Create("Steering")->AddComponent<WaypointSteering>();
    steering->Input = session->input();
    steering->Car = car;
    // Level 1's road: the start straight over the ramp, then its bends to the finish.
    steering->Points = {{0, 0, 70},   {12, 0, 100}, {35, 0, 120}, {45, 0, 150},
                        {40, 0, 185}, {20, 0, 215}, {20, 0, 260}};

    // Stops at the completion notice or after 2500 frames, 50 s; a car that got stuck fails the
    // checks below and does not hang the test.
    for (int frame = 0; frame < 2500 && watcher->completed == 0; ++frame) engine_->RunFrames(1);

    // Checkpoints counts from 0, so entry 0 holds the gates of level 1.
    engine::GameObject* gates = game->Checkpoints[0].get();
    for (int i = 0; i < gates->ChildCount(); ++i) {
        engine::GameObject* gate = gates->ChildObject(i);
        SCOPED_TRACE(gate->name());
        // The gates and the finish line are children of the same object, told apart by the
        // component they carry.
        if (auto* checkpoint = gate->GetComponent<Orb_CheckPointCollisionDetection>()) {
            EXPECT_TRUE(checkpoint->CheckPointPassed);
        }
        if (auto* finish = gate->GetComponent<Orb_FinishLineCollisionDetection>()) {
            EXPECT_TRUE(finish->FinishLinePassed);
        }
    }
    for (const char* line :
         {"Parking Level Checkpoint-1", "Parking Level Checkpoint-2", "Parking Level Checkpoint-3"})
        EXPECT_EQ(log.Count(line), 1) << line;
    EXPECT_EQ(log.Count("Parking Level Finished!"), 1);
    EXPECT_EQ(watcher->completed, 1) << "car ended at " << car->transform()->position().x << ", "
                                     << car->transform()->position().z;
    // Completing the level switches the player's car off.
    EXPECT_FALSE(car->gameObject()->activeSelf());
    EXPECT_EQ(PersistedLevel(), 2);
    EXPECT_LT(session->elapsed(), 45.0f);
    std::printf("level 1 driven in %.1f s\n", session->elapsed());
}

// Drives with a gamepad's stick, as a player would: aims at a point a little way down a line of points
// and pushes the stick that far (past its dead zone).
class PadSteering : public engine::Behaviour {
public:
    // As with WaypointSteering, at least one point has to be there before Car is set.
    std::vector<engine::Vector3> Points;
    engine::Ref<CarController> Car;
    // Must be the number the pad was added under with AddGamepad, or the stick values go to
    // another pad.
    int Pad = 1;

    void FixedUpdate() override {
        engine::InputSystem* input = engine::InputSystem::current();
        if (!input || !Car || !Car->gameObject()->activeInHierarchy())
            return;
        const engine::Vector3 p = Car->transform()->position();
        while (next_ + 1 < Points.size() && Flat(Points[next_] - p).magnitude() < 9.0f) ++next_;
        const engine::Vector3 to = Flat(Points[next_] - p);
        const engine::Vector3 fwd = Flat(Car->transform()->forward());
        const float angle = std::atan2(to.x, to.z) - std::atan2(fwd.x, fwd.z);
        const float wrapped = std::atan2(std::sin(angle), std::cos(angle)) * engine::Mathf::Rad2Deg;
        const float steer = engine::Mathf::Clamp(wrapped / 20.0f, -1.0f, 1.0f);
        // Starts at 0.2 so that even a small correction gets out of the dead zone: steer 0.5 gives
        // 0.6, -0.25 gives -0.4, 1 gives 1. Under 0.02 the stick rests at 0, which keeps it from
        // flicking between 0.2 and -0.2 on a straight.
        const float stick = std::abs(steer) < 0.02f ? 0.0f : std::copysign(0.2f + 0.8f * std::abs(steer), steer);
        input->SetGamepadAxis(Pad, engine::GamepadAxis::LeftStickX, stick);
    }

private:
    static engine::Vector3 Flat(engine::Vector3 v) { return {v.x, 0.0f, v.z}; }
    std::size_t next_ = 0;
};

// The shipped game reads content/input.json: a gamepad alone drives level 1 — triggers, stick,
// handbrake, a gear change and a change of view — to the finish.
TEST_F(GameDriveTest, AGamepadAloneDrivesLevelOne) {
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine_->RunFrames(2);
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->CurrentLevel(), 1);
    CarController* car = game->PlayerCar1();
    auto* input = game->Player1()->GetComponentInChildren<CarControllerInput>();
    auto* camera = game->Player1()->GetComponentInChildren<CameraController>();
    ASSERT_TRUE(car && input && camera);
    // The buttons and axes used below reach the car only through these bindings.
    ASSERT_TRUE(input->UseBindingsFromInputManager);
    ASSERT_EQ(car->CarControl.get(), static_cast<ICarControl*>(input));
    engine::InputSystem* pad = engine::InputSystem::current();
    ASSERT_NE(pad, nullptr);
    pad->AddGamepad(1, "Test pad");
    // One frame down and one frame up, so the game sees both the press and the release and the
    // next press counts as a new one.
    const auto press = [&](int button) {
        pad->SetGamepadButton(1, button, true);
        engine_->RunFrames(1);
        pad->SetGamepadButton(1, button, false);
        engine_->RunFrames(1);
    };

    // South button held: the handbrake.
    pad->SetGamepadButton(1, 0, true);
    engine_->RunFrames(2);
    EXPECT_TRUE(car->InHandBrake());
    pad->SetGamepadButton(1, 0, false);
    engine_->RunFrames(2);
    EXPECT_FALSE(car->InHandBrake());
    // Right shoulder: one gear up.
    std::vector<int> gears;
    // Subscribed before the shoulder button is pressed, as the change is reported only at the
    // moment it happens.
    car->OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    press(5);
    ASSERT_FALSE(gears.empty());
    // Only the first change is checked, whatever the gearbox does after it.
    EXPECT_EQ(gears.front(), 1);
    // Back button: the next view.
    const int view = camera->ActivePresetIndex();
    press(6);
    // Compared with the view before and not with a fixed index, so the order of the presets may
    // change.
    EXPECT_NE(camera->ActivePresetIndex(), view);

    // Right trigger and the stick take it through the gates.
    auto* watcher = engine::GameObject::Create("Watcher")->AddComponent<CompletionWatcher>();
    NotificationCenter::DefaultCenter()->AddObserver(watcher, "LevelCompleted");
    auto* steering = engine::GameObject::Create("Steering")->AddComponent<PadSteering>();
    steering->Car = car;
    steering->Points = {{0, 0, 70},   {12, 0, 100}, {35, 0, 120}, {45, 0, 150},
                        {40, 0, 185}, {20, 0, 215}, {20, 0, 260}};
    // Set once and held for the whole drive; only the stick is written again at each step.
    pad->SetGamepadAxis(1, engine::GamepadAxis::RightTrigger, 0.6f);
    // At most 3000 frames, 60 s, 10 s more than the scripted drive gets.
    for (int frame = 0; frame < 3000 && watcher->completed == 0; ++frame) engine_->RunFrames(1);
    EXPECT_GT(input->Acceleration(), 0.5f);
    EXPECT_EQ(watcher->completed, 1) << "car ended at " << car->transform()->position().x << ", "
                                     << car->transform()->position().z;
    EXPECT_EQ(log.Count("Parking Level Finished!"), 1);
    EXPECT_EQ(PersistedLevel(), 2);
}

// Every key the README lists, in the shipped game scene, does what the README says.
TEST_F(GameDriveTest, TheListedKeysWorkInTheGame) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine_->RunFrames(2);
    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    CarController* car = game->PlayerCar1();
    auto* input = game->Player1()->GetComponentInChildren<CarControllerInput>();
    auto* camera = game->Player1()->GetComponentInChildren<CameraController>();
    ASSERT_TRUE(car && input && camera);
    engine::InputSystem* keys = engine::InputSystem::current();
    // Holds the key for the given frames, then runs one more after the release, so the key is up
    // again before the next one is tried.
    const auto hold = [&](engine::KeyCode key, int frames) {
        keys->PressKey(key);
        engine_->RunFrames(frames);
        keys->ReleaseKey(key);
        engine_->RunFrames(1);
    };
    keys->PressKey(engine::KeyCode::W);
    // Ten frames, 0.2 s, give the value time to move away from 0; half of full travel is enough to
    // pass.
    engine_->RunFrames(10);
    EXPECT_GT(input->Acceleration(), 0.5f);
    keys->ReleaseKey(engine::KeyCode::W);
    keys->PressKey(engine::KeyCode::A);
    engine_->RunFrames(10);
    EXPECT_LT(input->Horizontal(), -0.5f);
    keys->ReleaseKey(engine::KeyCode::A);
    keys->PressKey(engine::KeyCode::Space);
    engine_->RunFrames(2);
    EXPECT_TRUE(car->InHandBrake());
    keys->ReleaseKey(engine::KeyCode::Space);
    engine_->RunFrames(2);
    std::vector<int> gears;
    car->OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    hold(engine::KeyCode::LeftShift, 1);
    EXPECT_FALSE(gears.empty());
    int resets = 0;
    car->AfterResetVehicleAction.Subscribe([&] { ++resets; });
    hold(engine::KeyCode::R, 1);
    EXPECT_EQ(resets, 1);
    const int view = camera->ActivePresetIndex();
    hold(engine::KeyCode::C, 1);
    EXPECT_NE(camera->ActivePresetIndex(), view);
    // One press adds 0.1 to the time scale and Minus takes it off again, which also leaves the
    // later steps at normal speed.
    hold(engine::KeyCode::Equals, 1);
    EXPECT_NEAR(engine::Time::timeScale(), 1.1f, 1e-5f);
    hold(engine::KeyCode::Minus, 1);
    EXPECT_NEAR(engine::Time::timeScale(), 1.0f, 1e-5f);
    hold(engine::KeyCode::Escape, 1);
    EXPECT_TRUE(game->IsPaused());
    // The second press has to be noticed while the game is paused, so it also shows that keys are
    // still read then.
    hold(engine::KeyCode::Escape, 1);
    EXPECT_FALSE(game->IsPaused());
    // A Ref reads as null once its object is destroyed. That tells a real restart from the old
    // controller carrying on, which a plain pointer could not.
    const engine::Ref<GameController> before = game;
    hold(engine::KeyCode::F3, 1);  // restart: a new scene with a new game controller
    engine_->RunFrames(2);
    EXPECT_EQ(before.get(), nullptr);
    EXPECT_NE(GameController::Instance(), nullptr);
}

// A car made from the settings' list (a scene without a car of its own) gets through the gates, and
// every car carries what the game's views and damage rely on.
TEST_F(GameDriveTest, EveryAvailableCarPassesTheGatesAndHasACockpitAndSolidWheels) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
    engine_->RunFrames(2);
    const GameSettings* settings = B::GameSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->AvailableVehicles.size(), 4u);
    GameController* game = GameController::Instance();
    // The first gate of level 1 serves as the test gate for every car.
    engine::GameObject* gate = game->Checkpoints[0]->ChildObject(0);
    ASSERT_EQ(gate->name(), "Checkpoint-1");
    game->PlayerCar1()->gameObject()->SetActive(false);  // the scene's own car stays out of the way

    for (const auto& entry : settings->AvailableVehicles) {
        // The offset is in world axes and is not turned with the gate: 6 m back along z, and 0.3 m
        // up so that the car settles onto its wheels.
        engine::GameObject* go = engine::Instantiate(
            static_cast<const engine::Template&>(*entry.get()),
            gate->transform()->position() + engine::Vector3{0, 0.3f, -6}, gate->transform()->rotation());
        ASSERT_NE(go, nullptr);
        SCOPED_TRACE(go->name());
        auto* car = go->GetComponent<CarController>();
        ASSERT_NE(car, nullptr);
        EXPECT_TRUE(go->CompareTag("Player"));
        ASSERT_TRUE(car->FirstPersonCameraPos);
        // Local x points to the right, so a driver on the left has a negative x; anything without
        // four wheels is taken for a bike, with the eye in the middle.
        if (car->Wheels.size() == 4)
            EXPECT_LT(car->FirstPersonCameraPos->localPosition().x, 0.0f) << "the driver sits on the left";
        else
            EXPECT_NEAR(car->FirstPersonCameraPos->localPosition().x, 0.0f, 0.01f) << "the rider sits astride";
        EXPECT_GT(car->FirstPersonCameraPos->localPosition().y, 0.9f);
        // The collider sits on the wheel's visible part and must have its mesh ready while still
        // switched off, so that it can simply be enabled when needed.
        for (auto* wheel : go->GetComponentsInChildren<Wheel>()) {
            ASSERT_TRUE(wheel->WheelView);
            auto* shape = wheel->WheelView->GetComponent<engine::MeshCollider>();
            ASSERT_NE(shape, nullptr) << wheel->name();
            EXPECT_TRUE(shape->hasMesh());
            EXPECT_FALSE(shape->enabled()) << "off while the wheel is on the car";
        }

        // A new capture for each car, so the message left by the car before cannot pass for this
        // one's.
        engine::LogCapture log;
        auto* checkpoint = gate->GetComponent<Orb_CheckPointCollisionDetection>();
        // The gate remembers that it was passed; without this the second car would find the flag
        // already set.
        checkpoint->CheckPointPassed = false;
        // The body is put straight into the gate and not driven there; three frames give the
        // physics time to report the contact.
        car->RB->SetPosition(gate->transform()->position() + engine::Vector3{0, 0.3f, 0});
        engine_->RunFrames(3);
        EXPECT_TRUE(checkpoint->CheckPointPassed);
        EXPECT_TRUE(log.Contains("Parking Level Checkpoint-1"));
        // Removed before the next car is made at the same spot, so the two never collide.
        engine::DestroyImmediate(go);
        engine_->RunFrames(1);
    }
}

}  // namespace
}  // namespace curbside
