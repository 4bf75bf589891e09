// The on-screen controls of the shipped mobile player, driven by injected touches as a phone would
// send them: the schemes and their pedals (two thumbs at once, a finger sliding off a pedal), the
// scheme cycle and its stored choice, the command buttons, the exit button, the slide-in panel, the
// steering wheel and tilt; and the virtual stick on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Object.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "src/game/NotificationCenter.h"
#include "src/player/AccelerometerControls.h"
#include "src/player/ButtonControls.h"
#include "src/player/ButtonCustom.h"
#include "src/player/CarControllerInput.h"
#include "src/player/MobileButtonsPanel.h"
#include "src/player/MobileStickUI.h"
#include "src/player/MobileUI.h"
#include "src/player/PlayerController.h"
#include "src/player/SteerWheelControls.h"
#include "src/player/SteerWheelUI.h"
#include "tests/src/player/PlayerTestSupport.h"

namespace curbside::testing {
namespace {

using engine::Vector2;

// Runs the whole chain from injected touch to car input and checks its end. SetUp prepares a
// mobile platform with a fixed screen, then Start makes the player, binds it to a car and fills
// the shared pointers. Down, Move, Up and Tap inject a touch and run the frames that deliver it,
// after which a test reads CarControllerInput, the widgets or the car's counters. Stored
// preferences are read while the player starts, so a test that needs one sets it before calling
// Start.
class MobileControlsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Has to come before a player is made: the mobile panel looks at the platform as it comes
        // up and switches itself off on a desktop.
        engine::Platform::SetMobile(true);
        engine::Screen::SetSize(1280, 720);
        input_->LoadInputMap(CURBSIDE_SOURCE_DIR "/content/input.json");
        input_->SetMouseEmulatesTouch(true);
        engine_->AddSubsystem<engine::UiSystem>();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        // Cleared so that the first Start builds its own player and does not pick up one left by
        // an earlier test.
        PlayerController::Instance = nullptr;
    }

    // The mobile player bound to a fresh car: put there by the game, or got in by the player.
    void Start(bool gotIn = false) {
        // Start can run more than once in a test; each run makes a new car and refills every
        // pointer below. It returns void because the ASSERT macros leave the function with a plain
        // return.
        car_ = MakeCar("A");
        player_ = PlayerController::GetOrCreatePlayerController();
        ASSERT_NE(player_, nullptr);
        // The two ways in differ in one visible result: after EnterInCar the exit button is shown,
        // after Initialize it is not.
        if (gotIn)
            player_->EnterInCar(car_);
        else
            ASSERT_TRUE(player_->Initialize(car_));
        engine_->RunFrames(1);
        // The true argument also finds objects that are switched off, which matters because two of
        // the three schemes are hidden at any time.
        ui_ = player_->GetComponentInChildren<MobileUI>(true);
        input_c_ = player_->GetComponentInChildren<CarControllerInput>(true);
        ASSERT_NE(ui_, nullptr);
        ASSERT_NE(input_c_, nullptr);
        ASSERT_EQ(ui_->AllControls.size(), 3u);
        // The casts are unchecked, so the order of AllControls is fixed here: 0 is buttons, 1 the
        // steering wheel, 2 tilt. The same numbers are the stored scheme index; reordering the
        // template means changing both.
        buttons_ = static_cast<ButtonControls*>(ui_->AllControls[0].get());
        wheel_ = static_cast<SteerWheelControls*>(ui_->AllControls[1].get());
        tilt_ = static_cast<AccelerometerControls*>(ui_->AllControls[2].get());
    }
    // A new scene's player: the old one goes, a new one is made from the template.
    void Restart() {
        // The order matters: destroy both objects, run a frame so that they are gone, clear the
        // static Instance, and only then make the new player. Preferences and static state are
        // left alone, which is what lets tests check what outlives a scene.
        engine::Destroy(player_->gameObject());
        engine::Destroy(car_->gameObject());
        engine_->RunFrames(1);
        PlayerController::Instance = nullptr;
        Start();
    }

    // World coordinates of the canvas serve directly as touch positions, so the result can be
    // passed to Down, Move and Up. It is worked out at the moment of the call; for something that
    // slides, ask again after it has moved.
    static Vector2 Centre(engine::Component* c) {
        return c->GetComponent<engine::RectTransform>()->worldRect().center();
    }
    void Down(int finger, Vector2 p) {
        input_->TouchDown(finger, p);
        engine_->RunFrames(1);
    }
    void Move(int finger, Vector2 p) {
        input_->TouchMove(finger, p);
        engine_->RunFrames(1);
    }
    void Up(int finger, Vector2 p) {
        input_->TouchUp(finger, p);
        engine_->RunFrames(2);  // the lift, then the frame the finger is gone
    }
    // Takes three frames in all, one down and two up. The default finger 5 stays clear of fingers
    // 0 and 1, which the tests use for held thumbs.
    void Tap(engine::Component* c, int finger = 5) {
        Down(finger, Centre(c));
        Up(finger, Centre(c));
    }
    // Gives one flag per scheme in AllControls order, so comparing the whole vector proves both
    // that the right scheme is shown and that the others are hidden.
    std::vector<bool> ShownSchemes() const {
        std::vector<bool> shown;
        for (const auto& s : ui_->AllControls) shown.push_back(s->gameObject()->activeSelf());
        return shown;
    }

    CountingCar* car_ = nullptr;
    // Null until Start has run; the test of bad stored indices uses this to choose between Start
    // and Restart.
    PlayerController* player_ = nullptr;
    MobileUI* ui_ = nullptr;
    CarControllerInput* input_c_ = nullptr;
    ButtonControls* buttons_ = nullptr;
    SteerWheelControls* wheel_ = nullptr;
    AccelerometerControls* tilt_ = nullptr;
};

// Skips Start and instantiates the template directly. No frame is run before the check, so the
// panel must already be off when Instantiate returns.
TEST_F(MobileControlsTest, OnADesktopThePanelSwitchesItselfOff) {
    engine::Platform::SetMobile(false);
    engine::DataErrors errors;
    auto t = engine::Template::Load("templates/PlayerController_ForMobile", errors);
    ASSERT_TRUE(t) << errors.ToString();
    engine::GameObject* go = engine::Instantiate(*t);
    ASSERT_NE(go, nullptr);
    auto* ui = go->GetComponentInChildren<MobileUI>(true);
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(ui->gameObject()->activeSelf());
}

TEST_F(MobileControlsTest, TheCycleButtonGoesFromTheStoredLastSchemeToTheFirstAndStoresIt) {
    engine::PlayerPrefs::SetInt(MobileUI::kControlsIndexKey, 2);
    Start();
    EXPECT_EQ(ShownSchemes(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(ui_->CurrentControlText->text(), "Tilt");
    // From the last index the cycle wraps: 2 goes to 0, not to 3. The second tap below then takes
    // 0 to 1.
    Tap(ui_->SelectNextControl);
    EXPECT_EQ(ShownSchemes(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(ui_->SelectedIndex(), 0);
    EXPECT_EQ(ui_->CurrentControlText->text(), "Buttons");
    engine::PlayerPrefs::Reload();  // what is on disk
    // The default of -1 tells a missing entry apart from a stored 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(MobileUI::kControlsIndexKey, -1), 0);
    Tap(ui_->SelectNextControl);
    EXPECT_EQ(ui_->CurrentControlText->text(), "Steering wheel");
}

TEST_F(MobileControlsTest, AStoredSchemeThatDoesNotExistShowsTheFirst) {
    // 3 is the first index past the end, 7 lies well beyond it and -1 lies below the range. The
    // value is stored before each start, since a running player would not show the change.
    for (int stored : {3, 7, -1}) {
        SCOPED_TRACE(stored);
        engine::PlayerPrefs::SetInt(MobileUI::kControlsIndexKey, stored);
        if (player_)
            Restart();
        else
            Start();
        EXPECT_EQ(ShownSchemes(), (std::vector<bool>{true, false, false}));
        EXPECT_EQ(ui_->CurrentControlText->text(), "Buttons");
    }
}

TEST_F(MobileControlsTest, TheThrottleStaysHeldWhileTheOtherThumbSteersAndBrakes) {
    Start();
    const Vector2 gas = Centre(buttons_->AccelerationBtn);
    Down(0, gas);
    EXPECT_EQ(input_c_->Acceleration(), 1.0f);
    Down(1, Centre(buttons_->LeftSteerBtn));
    EXPECT_EQ(input_c_->TargetHorizontal(), -1.0f);
    EXPECT_EQ(input_c_->Acceleration(), 1.0f);
    // Finger 1 never lifts between the two buttons, so the jump from -1 to 1 comes from the move
    // alone.
    Move(1, Centre(buttons_->RightSteerBtn));  // the thumb rolls over to the other side
    EXPECT_EQ(input_c_->TargetHorizontal(), 1.0f);
    Up(1, Centre(buttons_->RightSteerBtn));
    EXPECT_EQ(input_c_->TargetHorizontal(), 0.0f);
    Down(1, Centre(buttons_->HandBrakeBtn));
    EXPECT_TRUE(input_c_->HandBrake());
    Up(1, Centre(buttons_->HandBrakeBtn));
    EXPECT_FALSE(input_c_->HandBrake());
    Down(1, Centre(buttons_->BoostBtn));
    EXPECT_TRUE(input_c_->Boost());
    Up(1, Centre(buttons_->BoostBtn));
    EXPECT_FALSE(input_c_->Boost());
    EXPECT_EQ(input_c_->Acceleration(), 1.0f) << "the first thumb never let go";
    Up(0, gas);
    EXPECT_EQ(input_c_->Acceleration(), 0.0f);
}

TEST_F(MobileControlsTest, AFingerSlidingOffAHeldPedalReleasesItAndSlidingBackHoldsAgain) {
    Start();
    // Pairs each pedal with the getter it drives, so one sequence of touches checks both.
    struct Pedal {
        ButtonCustom* button;
        float (CarControllerInput::*value)() const;
    } pedals[] = {{buttons_->AccelerationBtn, &CarControllerInput::Acceleration},
                  {buttons_->BrakeReverseBtn, &CarControllerInput::BrakeReverse}};
    const Vector2 away = Centre(buttons_->AccelerationBtn) + Vector2{0.0f, 400.0f};  // free screen above
    for (const Pedal& p : pedals) {
        SCOPED_TRACE(p.button->gameObject()->name());
        int ups = 0;
        // Counts the releases: sliding off makes one, sliding back none, sliding off again makes
        // two. The final lift happens away from the pedal and must not add a third.
        p.button->OnPointerUpAction.Subscribe([&] { ++ups; });
        Down(0, Centre(p.button));
        EXPECT_EQ((input_c_->*p.value)(), 1.0f);
        Move(0, away);
        EXPECT_EQ((input_c_->*p.value)(), 0.0f);
        EXPECT_FALSE(p.button->Pressed());
        EXPECT_EQ(ups, 1);
        Move(0, Centre(p.button));
        EXPECT_EQ((input_c_->*p.value)(), 1.0f);
        Move(0, away);
        Up(0, away);
        EXPECT_EQ((input_c_->*p.value)(), 0.0f);
        EXPECT_EQ(ups, 2) << "one release per letting go";
    }
}

TEST_F(MobileControlsTest, SwitchingSchemesLetsGoOfAHeldPedal) {
    Start();
    const Vector2 gas = Centre(buttons_->AccelerationBtn);
    Down(0, gas);
    ASSERT_EQ(input_c_->Acceleration(), 1.0f);
    // Finger 0 is still down on the throttle here, so the release must come from hiding the
    // scheme, not from a lift.
    Tap(ui_->SelectNextControl, 1);  // the other thumb switches to the wheel
    EXPECT_EQ(input_c_->Acceleration(), 0.0f);
    EXPECT_FALSE(buttons_->AccelerationBtn->Pressed());
    EXPECT_FALSE(buttons_->gameObject()->activeSelf());
    // The late lift of the finger reaches a button that is already hidden and must change nothing.
    Up(0, gas);
    EXPECT_EQ(input_c_->Acceleration(), 0.0f);
    // The wheel scheme's own pedal works at once.
    Down(0, Centre(wheel_->AccelerationBtn));
    EXPECT_EQ(input_c_->Acceleration(), 1.0f);
}

TEST_F(MobileControlsTest, CommandButtonsActOncePerTap) {
    Start();
    int views = 0;
    input_c_->OnChangeViewAction.Subscribe([&] { ++views; });
    Tap(ui_->ChangeViewBtn);
    EXPECT_EQ(views, 1);
    Tap(ui_->ChangeViewBtn);
    EXPECT_EQ(views, 2);

    // The rarely used ones wait in the panel.
    Tap(ui_->GetComponentInChildren<MobileButtonsPanel>()->OpenButton);
    // Gives the panel 0.6 s at 0.02 s a frame to slide in. Tap aims at where a button is now, so
    // the buttons have to be on the screen first.
    engine_->RunFrames(30);
    Tap(ui_->ResetCarBtn);
    Tap(ui_->RestoreCarBtn);
    Tap(ui_->RestoreCarBtn);
    Tap(ui_->ConnectTrailerBtn);
    EXPECT_EQ(car_->resets, 1);
    EXPECT_EQ(car_->restores, 2);
    EXPECT_EQ(car_->trailers, 1);
    // Holding a command button does nothing more; it acts on the release over it.
    Down(5, Centre(ui_->ResetCarBtn));
    // Twenty frames of holding leave the count at 1, which rules out both acting on the press and
    // repeating while held.
    engine_->RunFrames(20);
    EXPECT_EQ(car_->resets, 1);
    Up(5, Centre(ui_->ResetCarBtn));
    EXPECT_EQ(car_->resets, 2);
}

TEST_F(MobileControlsTest, TheExitButtonIsThereOnlyForAPlayerWhoGotIn) {
    Start(/*gotIn=*/false);
    EXPECT_FALSE(ui_->ExitFromCar->gameObject()->activeSelf());
    // Spelled out instead of calling Restart, because Restart always starts a player who was put
    // in the car by the game.
    engine::Destroy(player_->gameObject());
    engine_->RunFrames(1);
    PlayerController::Instance = nullptr;
    Start(/*gotIn=*/true);
    EXPECT_TRUE(ui_->ExitFromCar->gameObject()->activeSelf());
    std::vector<CarController*> left;
    player_->OnExitAction.Subscribe([&](CarController* c) { left.push_back(c); });
    Tap(ui_->GetComponentInChildren<MobileButtonsPanel>()->OpenButton);
    engine_->RunFrames(30);
    Tap(ui_->ExitFromCar);
    EXPECT_EQ(left, std::vector<CarController*>{car_});
    EXPECT_FALSE(player_->gameObject()->activeSelf());
}

TEST_F(MobileControlsTest, TheLevelLabelReadsTheStoredLevelAndTheEndOfTheLevelHidesThePanel) {
    engine::PlayerPrefs::SetInt("CurrentLevel", 3);
    Start();
    EXPECT_EQ(ui_->LevelText->text(), "LEVEL 3");
    EXPECT_TRUE(ui_->gameObject()->activeSelf());
    // No frame runs between the post and the check, so the panel has to hide during the call
    // itself.
    NotificationCenter::DefaultCenter()->PostNotification(nullptr, "LevelCompleted");
    EXPECT_FALSE(ui_->gameObject()->activeSelf());
}

TEST_F(MobileControlsTest, TheButtonsPanelStartsClosedSlidesOpenAndIsRememberedOpen) {
    Start();
    auto* panel = ui_->GetComponentInChildren<MobileButtonsPanel>();
    ASSERT_NE(panel, nullptr);
    auto* rt = panel->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rt->anchoredPosition().y, panel->CloseY);
    engine_->RunFrames(5);
    EXPECT_EQ(rt->anchoredPosition().y, panel->CloseY) << "a first start does not move";
    EXPECT_TRUE(panel->OpenButton->gameObject()->activeSelf());
    EXPECT_FALSE(panel->CloseButton->gameObject()->activeSelf());

    Tap(panel->OpenButton);
    EXPECT_FALSE(panel->OpenButton->gameObject()->activeSelf());
    EXPECT_TRUE(panel->CloseButton->gameObject()->activeSelf());
    float y = rt->anchoredPosition().y;
    EXPECT_GT(y, panel->CloseY);
    int frames = 0;
    // The limit of 100 frames turns a panel that never arrives into a failed check below instead
    // of an endless loop.
    while (y < panel->OpenY && frames++ < 100) {
        engine_->RunFrames(1);
        const float next = rt->anchoredPosition().y;
        // One frame may move the panel by at most speed times 0.02 s; at 1000 units per second
        // that is 20 units. The small extra allows for float rounding.
        EXPECT_LE(next - y, panel->OpenCloseSpeed * 0.02f + 1e-3f);
        y = next;
    }
    // Exact equality is intended: the last step is cut short to land on the target, as 185 goes to
    // 190 and not to 205.
    EXPECT_EQ(y, panel->OpenY);
    EXPECT_TRUE(MobileButtonsPanel::ButtonsPanelIsOpen());

    Restart();  // the next scene shows it open straight away
    // Restart destroyed the old panel, so the pointer must be fetched again. The open state is
    // static and survives.
    panel = ui_->GetComponentInChildren<MobileButtonsPanel>();
    EXPECT_EQ(panel->GetComponent<engine::RectTransform>()->anchoredPosition().y, panel->OpenY);
    EXPECT_TRUE(panel->CloseButton->gameObject()->activeSelf());
    Tap(panel->CloseButton);
    EXPECT_FALSE(MobileButtonsPanel::ButtonsPanelIsOpen());
    engine_->RunFrames(40);
    EXPECT_EQ(panel->GetComponent<engine::RectTransform>()->anchoredPosition().y, panel->CloseY);
}

TEST_F(MobileControlsTest, DraggingTheWheelAQuarterTurnSteersHalfLeftAndItSpringsBack) {
    engine::PlayerPrefs::SetInt(MobileUI::kControlsIndexKey, 1);
    Start();
    SteerWheelUI* wheel = wheel_->SteerWheelUI;
    ASSERT_TRUE(wheel->gameObject()->activeInHierarchy());
    const engine::Vector3 c3 = wheel->transform()->position();
    const Vector2 c{c3.x, c3.y};
    // 0.4 of the width is 80 percent of the wheel's radius, so the finger stays on the image
    // throughout the drag.
    const float r = 0.4f * wheel->GetComponent<engine::RectTransform>()->worldRect().width;
    Down(0, c + Vector2{0.0f, r});  // the top of the rim
    ASSERT_TRUE(wheel->WheelIsPressed());
    // Ten steps of 9 degrees, from 99 to 180, where 90 is the top and 180 the left side. The wheel
    // adds up the turn between successive finger positions, so the drag is fed in as small arcs.
    for (int i = 1; i <= 10; ++i) {  // counter-clockwise, to the left side
        const float a = (90.0f + 9.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        Move(0, c + Vector2{r * std::cos(a), r * std::sin(a)});
    }
    engine_->RunFrames(1);  // the finger rests; the scheme hands on what the wheel gave last frame
    EXPECT_NEAR(wheel->CurrentSteerAngle(), 90.0f, 0.5f);
    // 90 of the 180 degrees to full lock is one half, and counter-clockwise is negative, meaning
    // left.
    EXPECT_NEAR(wheel->HorizontalControl(), -0.5f, 0.01f);
    EXPECT_NEAR(input_c_->TargetHorizontal(), -0.5f, 0.01f);
    EXPECT_NEAR(wheel->transform()->localEulerAngles().z, 90.0f, 0.5f) << "the image turns with it";
    Up(0, c + Vector2{-r, 0.0f});
    engine_->RunFrames(3);  // 0.1 s after the lift at 360 degrees per second
    // Up has already run two frames, so five have passed: 5 * 0.02 s * 360 is 36 degrees, and 90 -
    // 36 leaves 54. The remaining 54 need 0.15 s, well within the next twenty frames.
    EXPECT_NEAR(wheel->CurrentSteerAngle(), 54.0f, 0.5f);
    engine_->RunFrames(20);
    EXPECT_EQ(wheel->CurrentSteerAngle(), 0.0f);
    EXPECT_EQ(input_c_->TargetHorizontal(), 0.0f);
}

TEST_F(MobileControlsTest, TiltingThePhoneSteers) {
    engine::PlayerPrefs::SetInt(MobileUI::kControlsIndexKey, 2);
    Start();
    Down(0, Centre(tilt_->AccelerationBtn));  // on the throttle, as when driving
    struct Case {
        float x;
        float target;
    } cases[] = {{0.5f, 0.8889f}, {0.05f, 0.0f}, {-0.3f, -0.4889f}};
    for (const Case& k : cases) {
        input_->SetAccelerometerReading({k.x, 0.0f, -0.85f});
        engine_->RunFrames(6);
        EXPECT_NEAR(input_c_->TargetHorizontal(), k.target, 1e-3f) << k.x;
        EXPECT_NEAR(tilt_->HorizontalAxis(), k.target, 1e-3f);
    }
    EXPECT_EQ(input_c_->Acceleration(), 1.0f);
}

// The stick alone, on a canvas drawn at twice its units (a dense screen): the knob stays under the
// finger, the output follows the knob past the dead zone.
TEST_F(MobileControlsTest, TheVirtualStickFollowsTheFingerWithinItsRadius) {
    engine::GameObject* canvasGo = engine::GameObject::Create("Canvas");
    auto* canvas = canvasGo->AddComponent<engine::Canvas>();
    canvas->SetScaleMode(engine::Canvas::ScaleMode::ConstantPixelSize);
    canvas->SetConstantScaleFactor(2.0f);
    engine::GameObject* stickGo = engine::GameObject::Create("Stick", canvasGo->transform());
    auto* area = stickGo->AddComponent<engine::RectTransform>();
    area->SetSizeDelta({300, 300});
    stickGo->AddComponent<engine::Image>();
    engine::GameObject* knobGo = engine::GameObject::Create("Knob", stickGo->transform());
    auto* knobRect = knobGo->AddComponent<engine::RectTransform>();
    knobRect->SetSizeDelta({80, 80});
    auto* knob = knobGo->AddComponent<engine::Image>();
    // The knob lies over the stick's own image; without this it would be the target of the touch
    // in place of the stick.
    knob->SetRaycastTarget(false);
    auto* stick = stickGo->AddComponent<MobileStickUI>();
    stick->StickIcon = knob;
    engine_->RunFrames(1);
    const Vector2 c = area->worldRect().center();

    Down(0, c);
    Move(0, c + Vector2{100.0f, 0.0f});  // 100 px is 50 canvas units
    EXPECT_TRUE(stick->IsPressed());
    EXPECT_NEAR(stick->StickPos().x, 50.0f, 1e-3f);
    // The dead zone of 30 is taken off first: (50 - 30) / 230.
    EXPECT_NEAR(stick->InputValue().x, 20.0f / 230.0f, 1e-5f);
    EXPECT_NEAR(knobRect->anchoredPosition().x, 50.0f, 1e-3f);
    Move(0, c + Vector2{100.0f, 900.0f});
    // The finger is now at (50, 450) canvas units, about 453 from the centre. The knob is pulled
    // back along the same direction to the radius of 200, about (22, 199), which gives an output
    // of about 0.73 in y.
    EXPECT_NEAR(stick->StickPos().magnitude(), 200.0f, 1e-2f);
    EXPECT_NEAR(stick->InputValue().y, (stick->StickPos().y - 30.0f) / 230.0f, 1e-5f);
    Up(0, c + Vector2{100.0f, 900.0f});
    EXPECT_FALSE(stick->IsPressed());
    EXPECT_EQ(stick->InputValue(), Vector2{});
    EXPECT_EQ(knobRect->anchoredPosition(), Vector2{});

    Down(1, c);
    Move(1, c + Vector2{-300.0f, 0.0f});
    EXPECT_LT(stick->InputValue().x, 0.0f);
    // Finger 1 is still down and no release is sent, so the reset has to come from the object
    // being switched off, before another frame runs.
    stickGo->SetActive(false);  // hidden mid-drag: nothing stays pushed
    EXPECT_FALSE(stick->IsPressed());
    EXPECT_EQ(stick->InputValue(), Vector2{});
}

}  // namespace
}  // namespace curbside::testing
