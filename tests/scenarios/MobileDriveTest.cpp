// The game in mobile mode on a 2400×1080 phone screen, played with injected touches and tilt the way
// a phone delivers them: each control scheme drives the car through level 1's first checkpoint, the
// chosen scheme and the buttons panel survive a restart, command buttons act once per tap, the engine
// bar and the level label follow the game, and every control lies on screen, clear of the others
// and of the dashboard, at a size a thumb can hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "src/damage/DamageableObject.h"
#include "src/game/GameController.h"
#include "src/game/Orb_CheckPointCollisionDetection.h"
#include "src/hud/CarStateUI.h"
#include "src/player/AccelerometerControls.h"
#include "src/player/ButtonControls.h"
#include "src/player/CameraController.h"
#include "src/player/CarControllerInput.h"
#include "src/player/MobileButtonsPanel.h"
#include "src/player/MobileUI.h"
#include "src/player/SteerWheelControls.h"
#include "src/player/SteerWheelUI.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/GameTestSupport.h"

namespace curbside {
namespace {

using engine::Vector2;

// Plays the game headless and checks what the on-screen controls do to the car, the scene and the
// saved choices. Touches and tilt go into input_, frames run so the game can react, and the tests
// then read the result from the UI, the car's input and the car itself. SetUp prepares the folder
// and the mobile flag but builds no engine, so a test must call Start first. Start loads the scene
// and calls Bind, which caches raw pointers into it. These go stale whenever the scene is
// reloaded, so Bind has to run again after a restart.
class MobileDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        // Process id and test name together give each test its own folder, so tests run in
        // parallel do not read each other's saved choices. Clearing it below removes anything an
        // earlier process with the same id left behind.
        dir_ = std::filesystem::temp_directory_path() /
               ("curbside-mobile-drive-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        engine::PlayerPrefs::SetDataDirectory(dir_);
        engine::Platform::SetMobile(true);
    }
    void TearDown() override {
        // The engine goes first, while the mobile flag and the preferences folder it ran with are
        // still in place. The flag is static and outlives the fixture, so it is put back for the
        // next test in this process.
        engine_.reset();
        engine::Platform::SetMobile(false);
        std::filesystem::remove_all(dir_);
    }

    void Start(int w = 2400, int h = 1080) {
        // The size is set before the scene loads, so the UI is laid out for this screen from its
        // first frame.
        engine::Screen::SetSize(w, h);
        // With a forced frame time of 0.02, frame counts stand for game time whatever the
        // machine's speed: 60 frames are 1.2 seconds.
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        engine_->AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
        scenarios::InstallGameSystems(*engine_);
        input_ = engine::InputSystem::current();
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        engine_->RunFrames(2);
        Bind();
    }
    // The game controller, car and controls of the scene now running.
    void Bind() {
        game_ = GameController::Instance();
        ASSERT_NE(game_, nullptr);
        car_ = game_->PlayerCar1();
        // Passing true also finds an inactive panel, so a hidden one fails the activeInHierarchy
        // check below instead of looking as if it did not exist.
        ui_ = game_->Player1()->GetComponentInChildren<MobileUI>(true);
        input_c_ = game_->Player1()->GetComponentInChildren<CarControllerInput>(true);
        ASSERT_TRUE(car_ && ui_ && input_c_);
        ASSERT_TRUE(ui_->gameObject()->activeInHierarchy());
        panel_ = ui_->GetComponentInChildren<MobileButtonsPanel>(true);
        ASSERT_NE(panel_, nullptr);
    }

    static Vector2 Centre(engine::Component* c) {
        return c->GetComponent<engine::RectTransform>()->worldRect().center();
    }
    void Down(int finger, Vector2 p, int frames = 1) {
        // The finger stays down until Up is called with the same number, so later calls can run
        // frames or move other fingers while it holds.
        input_->TouchDown(finger, p);
        engine_->RunFrames(frames);
    }
    void Move(int finger, Vector2 p, int frames = 1) {
        input_->TouchMove(finger, p);
        engine_->RunFrames(frames);
    }
    void Up(int finger, Vector2 p) {
        input_->TouchUp(finger, p);
        engine_->RunFrames(2);
    }
    // Finger 9 is the default because tests keep 0 on the throttle and 1 on the steering; tapping
    // with either would disturb that hold. The centre is read again for the release, since a frame
    // has run in between.
    void Tap(engine::Component* c, int finger = 9) {
        Down(finger, Centre(c));
        Up(finger, Centre(c));
    }
    void SelectScheme(int index) {
        // The schemes can only be reached by stepping through them: going from 0 to 2 takes two
        // taps. The limit of three taps ends the loop if the button does nothing, and the
        // assertion then reports it.
        for (int i = 0; i < 3 && ui_->SelectedIndex() != index; ++i) Tap(ui_->SelectNextControl);
        ASSERT_EQ(ui_->SelectedIndex(), index);
    }
    Orb_CheckPointCollisionDetection* FirstCheckpoint() const {
        // The first entry is the parent of a group of gates; only its direct children are
        // searched. A missing gate gives null, which DriveToFirstCheckpoint turns into false.
        engine::GameObject* gates = game_->Checkpoints[0].get();
        for (int i = 0; i < gates->ChildCount(); ++i)
            if (gates->ChildObject(i)->name() == "Checkpoint-1")
                return gates->ChildObject(i)->GetComponent<Orb_CheckPointCollisionDetection>();
        return nullptr;
    }
    // Runs frames (the throttle held by the test) until the first checkpoint is passed.
    bool DriveToFirstCheckpoint(int limit = 900) {
        Orb_CheckPointCollisionDetection* gate = FirstCheckpoint();
        // The default limit of 900 frames is 18 seconds of game time. The loop stops on the frame
        // the gate is passed, so the car is still close to it when the test goes on.
        for (int i = 0; i < limit && gate && !gate->CheckPointPassed; ++i) engine_->RunFrames(1);
        return gate && gate->CheckPointPassed;
    }
    void Restart() {
        game_->RestartScene();
        // A few frames let the reload happen before Bind looks up the new scene's objects.
        engine_->RunFrames(3);
        Bind();
    }

    // This is the only owner here. The raw pointers below are borrowed and must not be used after
    // engine_ is reset.
    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dir_;
    engine::InputSystem* input_ = nullptr;
    GameController* game_ = nullptr;
    CarController* car_ = nullptr;
    MobileUI* ui_ = nullptr;
    CarControllerInput* input_c_ = nullptr;
    MobileButtonsPanel* panel_ = nullptr;
};

TEST_F(MobileDriveTest, ButtonsHoldTheThrottleAndTapTheSteeringThroughTheFirstCheckpoint) {
    Start();
    // The cast is unchecked and relies on the order of AllControls: 0 is the buttons, 1 the wheel,
    // 2 the tilt.
    auto* scheme = static_cast<ButtonControls*>(ui_->AllControls[0].get());
    ASSERT_TRUE(scheme->gameObject()->activeInHierarchy());
    const Vector2 gas = Centre(scheme->AccelerationBtn);
    Down(0, gas, 60);
    EXPECT_EQ(input_c_->Acceleration(), 1.0f);
    EXPECT_GT(car_->CurrentSpeed, 2.0f);
    // Short taps left and right with the other thumb, the throttle held all along.
    Down(1, Centre(scheme->LeftSteerBtn), 8);
    // Negative is left and positive is right, here and in the tilt test.
    EXPECT_LT(input_c_->Horizontal(), -0.5f);
    Up(1, Centre(scheme->LeftSteerBtn));
    Down(1, Centre(scheme->RightSteerBtn), 8);
    EXPECT_GT(input_c_->Horizontal(), 0.5f);
    Up(1, Centre(scheme->RightSteerBtn));
    engine_->RunFrames(3);
    EXPECT_EQ(input_c_->Horizontal(), 0.0f);
    EXPECT_TRUE(DriveToFirstCheckpoint());
    // Still full after the steering finger has come and gone: lifting one finger must not release
    // a pedal held by another.
    EXPECT_EQ(input_c_->Acceleration(), 1.0f);
    Up(0, gas);
    EXPECT_EQ(input_c_->Acceleration(), 0.0f);
}

TEST_F(MobileDriveTest, TheWheelIsDraggedThroughTheFirstCheckpoint) {
    Start();
    SelectScheme(1);
    auto* scheme = static_cast<SteerWheelControls*>(ui_->AllControls[1].get());
    SteerWheelUI* wheel = scheme->SteerWheelUI;
    const Vector2 gas = Centre(scheme->AccelerationBtn);
    Down(0, gas, 60);
    // A finger on the rim turns the wheel a little clockwise (right), holds, and lets go.
    const Vector2 c = Centre(wheel);
    // 0.4 of the width puts the finger inside the wheel's edge, which lies at 0.5 from the centre.
    const float r = 0.4f * wheel->GetComponent<engine::RectTransform>()->worldRect().width;
    Down(1, c + Vector2{0.0f, r});
    for (int i = 1; i <= 6; ++i) {
        // The finger starts at the top, 90 degrees, and moves 5 degrees a step: 85 at i = 1, 60 at
        // i = 6. That is 30 degrees clockwise, which the wheel reports as -30.
        const float a = (90.0f - 5.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        Move(1, c + Vector2{r * std::cos(a), r * std::sin(a)});
    }
    engine_->RunFrames(4);
    EXPECT_NEAR(wheel->CurrentSteerAngle(), -30.0f, 1.0f);
    EXPECT_GT(input_c_->Horizontal(), 0.1f);
    // 0.5 and 0.866 are the cosine and sine of 60 degrees, so the finger lifts where the last move
    // left it and adds no turn.
    Up(1, c + Vector2{r * 0.5f, r * 0.866f});
    engine_->RunFrames(10);
    EXPECT_LT(std::fabs(wheel->CurrentSteerAngle()), 10.0f) << "back near straight, showing the small drift";
    EXPECT_TRUE(DriveToFirstCheckpoint());
    Up(0, gas);
}

TEST_F(MobileDriveTest, TiltSteersThroughTheFirstCheckpoint) {
    Start();
    SelectScheme(2);
    auto* scheme = static_cast<AccelerometerControls*>(ui_->AllControls[2].get());
    const Vector2 gas = Centre(scheme->AccelerationBtn);
    Down(0, gas, 60);
    // Gravity leans sideways by about 9 degrees, since 0.15 / 0.98 is the tangent of that angle;
    // level is (0, 0, -1).
    input_->SetAccelerometerReading({0.15f, 0.0f, -0.98f});  // tilted a little to the right
    engine_->RunFrames(8);
    EXPECT_GT(input_c_->Horizontal(), 0.1f);
    input_->SetAccelerometerReading({-0.15f, 0.0f, -0.98f});
    engine_->RunFrames(8);
    EXPECT_LT(input_c_->Horizontal(), -0.1f);
    // Without this the last reading, a lean to the left, would steer the car off its way to the
    // gate.
    input_->SetAccelerometerReading({0.0f, 0.0f, -1.0f});  // level
    EXPECT_TRUE(DriveToFirstCheckpoint());
    Up(0, gas);
}

TEST_F(MobileDriveTest, TheChosenSchemeAndTheOpenPanelSurviveARestart) {
    Start();
    SelectScheme(1);
    Tap(panel_->OpenButton);
    engine_->RunFrames(20);
    // A Ref turns null once its object is destroyed, so it can be tested after the restart, when
    // the raw game_ pointer may no longer be touched.
    const engine::Ref<GameController> before = game_;
    Tap(ui_->RestartSceneBtn);  // the panel's restart button
    engine_->RunFrames(3);
    EXPECT_EQ(before.get(), nullptr) << "a new scene";
    Bind();
    EXPECT_EQ(ui_->SelectedIndex(), 1);
    EXPECT_TRUE(ui_->AllControls[1]->gameObject()->activeSelf());
    EXPECT_FALSE(ui_->AllControls[0]->gameObject()->activeSelf());
    EXPECT_EQ(ui_->CurrentControlText->text(), "Steering wheel");
    // OpenY is expected only five frames after the tap, two run by Up and three here.
    EXPECT_EQ(panel_->GetComponent<engine::RectTransform>()->anchoredPosition().y, panel_->OpenY);
    Tap(panel_->CloseButton);
    // No frames are run for the panel to finish closing, so the new scene must take up the closed
    // state itself.
    Restart();
    EXPECT_EQ(panel_->GetComponent<engine::RectTransform>()->anchoredPosition().y, panel_->CloseY);
    EXPECT_TRUE(panel_->OpenButton->gameObject()->activeSelf());
}

TEST_F(MobileDriveTest, CommandButtonsActOncePerTapInTheGame) {
    engine::LogCapture log;
    Start();
    auto* camera = game_->Player1()->GetComponentInChildren<CameraController>();
    ASSERT_NE(camera, nullptr);
    const int view = camera->ActivePresetIndex();
    Tap(ui_->ChangeViewBtn);
    // The modulo covers the last preset: with four of them, view 3 is followed by view 0.
    EXPECT_EQ(camera->ActivePresetIndex(), (view + 1) % static_cast<int>(camera->CameraPresets.size()));
    std::vector<int> gears;
    car_->OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    Tap(ui_->NextGearBtn);
    engine_->RunFrames(30);
    // One shift up; the automatic box may later drop back to neutral on its own at a standstill.
    ASSERT_FALSE(gears.empty());
    EXPECT_EQ(gears.front(), 1);
    EXPECT_EQ(std::count(gears.begin(), gears.end(), 1), 1);
    Tap(panel_->OpenButton);
    engine_->RunFrames(20);
    int resets = 0;
    car_->AfterResetVehicleAction.Subscribe([&] { ++resets; });
    Tap(ui_->ResetCarBtn);
    EXPECT_EQ(resets, 1);
    // The next car of the list (the same one when the level has only one) is bound once.
    std::size_t index = 0;
    while (index < game_->AllCars.size() && game_->AllCars[index].get() != car_) ++index;
    // The modulo wraps round: in a list of three, index 2 leads to 0, and in a list of one, (0 +
    // 1) % 1 is 0, the same car.
    CarController* next = game_->AllCars[(index + 1) % game_->AllCars.size()];
    const std::string line = "Player for " + next->gameObject()->name() + " is initialized";
    const int before = log.Count(line);
    Tap(ui_->SetNextCarBtn);
    // The line may already have been logged when the scene started, so only the increase counts.
    // An increase of two would mean the tap bound the car twice.
    EXPECT_EQ(log.Count(line), before + 1);
    EXPECT_EQ(game_->PlayerCar1(), next);
    EXPECT_EQ(game_->Player1()->Car(), game_->PlayerCar1());
}

TEST_F(MobileDriveTest, TheEngineBarAndLevelLabelFollowTheGameAndTheEndOfTheLevelHidesTheControls) {
    // Written before Start, because the scene picks its level while loading.
    engine::PlayerPrefs::SetInt("CurrentLevel", 2);
    Start();
    EXPECT_EQ(ui_->LevelText->text(), "LEVEL 2");
    DamageableObject* part = car_->EngineDamageableObject;
    ASSERT_NE(part, nullptr);
    part->SetDamage(part->Health * 0.4f);
    engine_->RunFrames(1);
    // The bar shows health out of 100, so a health of 60 reads 0.6.
    EXPECT_NEAR(ui_->HealthSlider->value(), part->Health / 100.0f, 1e-4f);
    // Guards the check above, which an undamaged part with a full bar would also pass.
    EXPECT_LT(ui_->HealthSlider->value(), 0.99f);
    game_->LevelSuccessfull();
    engine_->RunFrames(1);
    EXPECT_FALSE(ui_->gameObject()->activeSelf());
}

// A landscape phone is about 62 mm tall whatever its resolution (a 5" 1280×720 one a little less
// than a 6.4" 2400×1080 one), so a pixel measures 62 mm over the screen's height.
constexpr float kScreenHeightMm = 62.0f;

struct Placed {
    std::string name;
    engine::Rect rect;
};

// Every control of the mobile panel that a finger can reach now, with its screen rectangle.
std::vector<Placed> VisibleControls(MobileUI* ui) {
    std::vector<Placed> out;
    const auto add = [&](engine::Component* c) {
        if (!c->gameObject()->activeInHierarchy())
            return;
        out.push_back({c->gameObject()->name(), c->GetComponent<engine::RectTransform>()->worldRect()});
    };
    // The wheel is dragged and is not a Button, so it needs a search of its own. Buttons of a
    // closed panel may be listed too, as they can be active while off screen.
    for (engine::Button* b : ui->GetComponentsInChildren<engine::Button>(false)) add(b);
    for (SteerWheelUI* w : ui->GetComponentsInChildren<SteerWheelUI>(false)) add(w);
    return out;
}

TEST_F(MobileDriveTest, EveryControlIsOnScreenClearOfTheOthersAndLargeEnoughForAThumb) {
    struct Screen {
        int w, h;
    } screens[] = {{2400, 1080}, {1280, 720}};
    for (const Screen& sc : screens) {
        SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h));
        Start(sc.w, sc.h);
        // About 0.057 mm at 1080 lines and 0.086 mm at 720. The 7 mm minimum below is then 122 or
        // 82 pixels, and the 12 mm one 210 or 140.
        const float mmPerPixel = kScreenHeightMm / static_cast<float>(sc.h);
        // What the dashboard and the game's own buttons take.
        std::vector<Placed> taken;
        auto* dash = game_->Player1()->GetComponentInChildren<CarStateUI>();
        ASSERT_NE(dash, nullptr);
        for (const char* part : {"Cluster", "DamageDiagram"})
            taken.push_back({part, dash->transform()->Find(part)->gameObject()->GetComponent<engine::RectTransform>()->worldRect()});
        // The pause button is optional, unlike the dashboard parts above, which are used without a
        // check.
        if (engine::GameObject* pause = engine::GameObject::Find("PauseButton"))
            taken.push_back({"PauseButton", pause->GetComponent<engine::RectTransform>()->worldRect()});
        for (int scheme = 0; scheme < 3; ++scheme) {
            SelectScheme(scheme);
            for (bool open : {false, true}) {
                SCOPED_TRACE(ui_->CurrentControlText->text() + (open ? ", panel open" : ""));
                // The panel's state carries over from one scheme to the next: each pass ends with
                // it open, so the next one begins by closing it. Tapping only on a difference
                // avoids aiming at a button that does not apply.
                if (open != MobileButtonsPanel::ButtonsPanelIsOpen()) {
                    Tap(open ? panel_->OpenButton : panel_->CloseButton);
                    engine_->RunFrames(30);
                }
                const std::vector<Placed> controls = VisibleControls(ui_);
                // With an empty list the loops below would pass without checking anything.
                ASSERT_GE(controls.size(), 8u);
                for (std::size_t i = 0; i < controls.size(); ++i) {
                    const Placed& a = controls[i];
                    const engine::Rect& r = a.rect;
                    if (!open && a.rect.yMax() <= 0.0f)
                        continue;  // a closed panel's buttons wait below the screen
                    EXPECT_GE(r.xMin(), 0.0f) << a.name;
                    EXPECT_GE(r.yMin(), 0.0f) << a.name;
                    EXPECT_LE(r.xMax(), static_cast<float>(sc.w)) << a.name;
                    EXPECT_LE(r.yMax(), static_cast<float>(sc.h)) << a.name;
                    EXPECT_GE(std::min(r.width, r.height) * mmPerPixel, 7.0f) << a.name << " is too small to hit";
                    // Starting at i + 1 compares each pair once and never a control with itself.
                    for (std::size_t j = i + 1; j < controls.size(); ++j)
                        EXPECT_FALSE(r.Overlaps(controls[j].rect)) << a.name << " lies on " << controls[j].name;
                    for (const Placed& t : taken) EXPECT_FALSE(r.Overlaps(t.rect)) << a.name << " lies on " << t.name;
                }
                // Pedals and steering get the room of a whole thumb.
                auto* base = ui_->AllControls[static_cast<std::size_t>(scheme)].get();
                for (engine::Button* b : base->GetComponentsInChildren<engine::Button>(false)) {
                    const engine::Rect r = b->GetComponent<engine::RectTransform>()->worldRect();
                    const std::string& n = b->gameObject()->name();
                    if (n == "Accelerator" || n == "Brake" || n == "Left" || n == "Right") {
                        EXPECT_GE(std::min(r.width, r.height) * mmPerPixel, 12.0f) << n;
                    }
                }
            }
        }
        // The old engine must be gone before Start builds the next one at the other size.
        engine_.reset();
    }
}

}  // namespace
}  // namespace curbside
