/*
 * Drives the car input component with simulated keys, mouse, gamepad and touches, and reads back
 * its control values and its effects on the car. The fixture seats a player in a counting car,
 * which binds the input component to that car; a test then changes device state, runs frames so
 * that the component polls it, and checks the result. Device state set without a following frame
 * has not been polled yet, so the number of frames between steps is part of what is tested. A
 * second fixture adds a mobile platform and an on-screen pedal for the touch camera tests.
 */
#include "src/player/CarControllerInput.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/GamepadAxis.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "src/effects/CarLighting.h"
#include "src/player/PlayerController.h"
#include "tests/src/effects/LampRig.h"
#include "tests/src/player/PlayerTestSupport.h"

namespace curbside::testing {
namespace {

using engine::KeyCode;

// Starts every test with the player already seated and the input component bound. Objects a test
// adds to the car afterwards are not known to that binding until the player enters again.
class CarControllerInputTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The named axes and buttons used below, such as "Mouse Y", "Pitch" and "Steer", come from
        // this map, so a failed load stops the setup here.
        ASSERT_TRUE(input_->LoadInputMap(CURBSIDE_SOURCE_DIR "/content/input.json"));
        car_ = MakeCar("Car");
        auto* root = engine::GameObject::Create("Player");
        player_ = root->AddComponent<PlayerController>();
        auto* go = engine::GameObject::Create("Input", root->transform());
        control_ = go->AddComponent<CarControllerInput>();
        // Registered before EnterInCar, since entering is what initializes the listed objects with
        // the car.
        player_->InitializeObjects.emplace_back(control_);
        player_->EnterInCar(car_);
        // Parks the pointer far outside the screen, away from any interface element.
        input_->SetMousePosition({-1000, -1000});
    }
    void Frame(int n = 1) { engine_->RunFrames(n); }
    // The view axes would otherwise take the test's mouse movement as camera input too.
    void UseMouseYAsThrottle() { control_->VerticalAxis = "Mouse Y"; }

    CountingCar* car_ = nullptr;
    PlayerController* player_ = nullptr;
    CarControllerInput* control_ = nullptr;
};

TEST_F(CarControllerInputTest, BindingMakesItTheCarsControlSourceAndUnbindingGivesThatBack) {
    EXPECT_TRUE(control_->IsInitialized());
    EXPECT_TRUE(control_->IsFirstPlayer());
    EXPECT_EQ(car_->CarControl.get(), static_cast<ICarControl*>(control_));
    // Leaving must clear the car's control source as well as switch the input object off;
    // otherwise the car would go on reading a component that no longer polls.
    player_->Uninitialize();
    EXPECT_EQ(car_->CarControl.get(), nullptr);
    EXPECT_FALSE(control_->gameObject()->activeSelf());
}

TEST_F(CarControllerInputTest, DirectKeysSplitTheVerticalAxisIntoThrottleAndBrake) {
    UseMouseYAsThrottle();
    struct Case {
        float axis, acceleration, brake;
    };
    // "Mouse Y" reads a tenth of the pixels moved, so the axis can leave -1 … 1 like a bad pad.
    for (Case c :
         {Case{-0.4f, 0.0f, 0.4f}, Case{1.3f, 1.0f, 0.0f}, Case{-1.0f, 0.0f, 1.0f}, Case{0.5f, 0.5f, 0.0f}}) {
        // Ten pixels per axis unit: 13 pixels read as 1.3 and are held to a throttle of 1, while
        // -4 pixels read as -0.4 and become a brake of 0.4 with no throttle. Movement counts for
        // one frame, so each case starts from a resting axis.
        input_->AddMouseMovement({0.0f, c.axis * 10.0f});
        Frame();
        EXPECT_NEAR(control_->Acceleration(), c.acceleration, 1e-5f) << c.axis;
        EXPECT_NEAR(control_->BrakeReverse(), c.brake, 1e-5f) << c.axis;
    }
}

TEST_F(CarControllerInputTest, HeldKeysGivePitchHandbrakeAndBoost) {
    input_->PressKey(KeyCode::Keypad8);
    input_->PressKey(KeyCode::Keypad2);
    input_->PressKey(KeyCode::Space);
    input_->PressKey(KeyCode::LeftAlt);
    Frame();
    EXPECT_EQ(control_->Pitch(), 1.0f);  // up wins when both are held
    EXPECT_TRUE(control_->HandBrake());
    EXPECT_TRUE(control_->Boost());
    // Keypad2 is still down, so the pitch swings to -1 instead of returning to 0.
    input_->ReleaseKey(KeyCode::Keypad8);
    input_->ReleaseKey(KeyCode::Space);
    Frame();
    EXPECT_EQ(control_->Pitch(), -1.0f);
    EXPECT_FALSE(control_->HandBrake());
    input_->ReleaseAll();
    Frame();
    EXPECT_EQ(control_->Pitch(), 0.0f);
    EXPECT_FALSE(control_->Boost());
}

TEST_F(CarControllerInputTest, SteeringFollowsItsTargetAtTheChangeSpeed) {
    // Held mouse button: polling pauses, so the target set from outside stays.
    input_->SetMouseButton(0, true);
    control_->SetSteer(1.0f);
    Frame();
    EXPECT_NEAR(control_->Horizontal(), 0.2f, 1e-5f);
    // The steering moves in equal steps of 0.2 a frame: 0.2 after one frame, 0.8 after four and
    // 1.0 after five. An approach by a share of the remaining distance would fall short of these
    // values.
    Frame(3);
    EXPECT_NEAR(control_->Horizontal(), 0.8f, 1e-5f);
    Frame();
    EXPECT_NEAR(control_->Horizontal(), 1.0f, 1e-5f);
    // Reversing the target does not jump through the centre; the next value is one step back from
    // full lock, 1.0 - 0.2 = 0.8.
    control_->SetSteer(-1.0f);
    Frame();
    EXPECT_NEAR(control_->Horizontal(), 0.8f, 1e-5f);
}

TEST_F(CarControllerInputTest, MouseButtonOrTouchFreezesPolledValuesUntilReleased) {
    input_->PressKey(KeyCode::Space);
    Frame();
    ASSERT_TRUE(control_->HandBrake());

    // Both passes use the same car, so the zero reset count in the touch pass also shows that the
    // R tapped during the mouse pass was not carried out late, once polling resumed.
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        input_->PressKey(KeyCode::Space);
        Frame();
        if (touch)
            input_->TouchDown(7, {100, 100});
        else
            input_->SetMouseButton(0, true);
        // The key goes up while polling is paused, so the handbrake has to keep its last polled
        // value until the pointer is released.
        input_->ReleaseKey(KeyCode::Space);
        input_->TapKey(KeyCode::R);
        control_->SetAcceleration(0.7f);  // an on-screen pedal
        Frame();
        EXPECT_TRUE(control_->HandBrake());
        EXPECT_EQ(control_->Acceleration(), 0.7f);
        EXPECT_EQ(car_->resets, 0);  // commands are not read either

        if (touch)
            input_->TouchUp(7, {100, 100});
        else
            input_->SetMouseButton(0, false);
        Frame(touch ? 2 : 1);  // a lifted finger is listed once more, as ended
        EXPECT_FALSE(control_->HandBrake());
        // No throttle key is held, so the first poll after the release replaces the pedal's 0.7
        // with 0.
        EXPECT_EQ(control_->Acceleration(), 0.0f);
    }
}

TEST_F(CarControllerInputTest, AScriptedDriveWritesThroughTheInputWhilePollingIsSuspended) {
    control_->SetPollingSuspended(true);
    control_->SetAcceleration(0.6f);
    control_->SetSteer(-1.0f);
    input_->PressKey(KeyCode::Space);
    input_->TapKey(KeyCode::R);
    Frame(2);
    EXPECT_EQ(control_->Acceleration(), 0.6f);
    // Two frames at 0.2 each towards -1. Suspending the polling stops the reading of devices but
    // not the smoothing of the steering.
    EXPECT_NEAR(control_->Horizontal(), -0.4f, 1e-5f);  // smoothed like polled steering
    EXPECT_FALSE(control_->HandBrake());
    EXPECT_EQ(car_->resets, 0);
    control_->ResetCar();  // commands come as calls
    EXPECT_EQ(car_->resets, 1);
    // Space has been held all along, so resumed polling picks it up at once and overwrites the
    // scripted throttle of 0.6 with the idle keyboard's 0.
    control_->SetPollingSuspended(false);
    Frame();
    EXPECT_TRUE(control_->HandBrake());
    EXPECT_EQ(control_->Acceleration(), 0.0f);
}

TEST_F(CarControllerInputTest, CommandKeysActOnceInTheFrameTheyArePressed) {
    int views = 0;
    control_->OnChangeViewAction.Subscribe([&] { ++views; });
    input_->PressKey(KeyCode::R);
    input_->PressKey(KeyCode::F2);
    input_->PressKey(KeyCode::T);
    input_->PressKey(KeyCode::C);
    Frame(3);  // held for three frames
    EXPECT_EQ(car_->resets, 1);
    EXPECT_EQ(car_->restores, 1);
    EXPECT_EQ(car_->trailers, 1);
    EXPECT_EQ(views, 1);
    EXPECT_TRUE(player_->IsInitialized());

    // Leaving comes last because it unbinds and deactivates the input object, after which no
    // further key would be read.
    input_->TapKey(KeyCode::F);  // leave the car
    Frame();
    EXPECT_FALSE(player_->IsInitialized());
    EXPECT_FALSE(control_->gameObject()->activeInHierarchy());
}

// The lighting keys and pad directions reach the lights of the car the player sits in.
TEST_F(CarControllerInputTest, LightingKeysAndPadDirectionsSwitchTheCarsLights) {
    auto* fx = engine::GameObject::Create("Effects", car_->transform());
    auto* lights = fx->AddComponent<CarLighting>();
    LightObject* head = MakeLamp(fx->transform(), "Head", CarLightType::Main, false);
    MakeLamp(fx->transform(), "Left", CarLightType::TurnLeft, true);
    MakeLamp(fx->transform(), "Right", CarLightType::TurnRight, true);
    // The lighting was added after the fixture had seated the player. Leaving and entering again
    // repeats the binding, which is when the input component finds the car's lights.
    player_->ExitFromCar();
    player_->EnterInCar(car_);
    Frame();
    ASSERT_EQ(control_->BoundLighting(), lights);

    // The order matters: right has to replace left directly, and the second X has to switch the
    // alarm off that the first one switched on.
    const std::pair<KeyCode, TurnsStates> keys[] = {
        {KeyCode::Q, TurnsStates::Left}, {KeyCode::E, TurnsStates::Right}, {KeyCode::X, TurnsStates::Alarm},
        {KeyCode::X, TurnsStates::Off}};
    for (const auto& [key, state] : keys) {
        input_->TapKey(key);
        Frame();
        EXPECT_EQ(lights->CurrentTurnsState(), state);
    }
    input_->TapKey(KeyCode::L);
    Frame();
    EXPECT_TRUE(head->LightIsOn());

    control_->UseBindingsFromInputManager = true;
    input_->AddGamepad(1, "Test pad");
    const std::pair<int, TurnsStates> pad[] = {
        {13, TurnsStates::Left}, {14, TurnsStates::Right}, {12, TurnsStates::Alarm}};
    for (const auto& [button, state] : pad) {
        input_->SetGamepadButton(1, button, true);
        // Two frames pressed and two released let the pad return to its centre before the next
        // direction, without which the next press would not count. The state is read after the
        // release, so it must outlast the press.
        Frame(2);
        input_->SetGamepadButton(1, button, false);
        Frame(2);
        EXPECT_EQ(lights->CurrentTurnsState(), state) << "pad button " << button;
    }
    // The L key left the head lamp on, so the same toggle from the pad turns it off.
    input_->SetGamepadButton(1, 9, true);  // the lights button
    Frame();
    EXPECT_FALSE(head->LightIsOn());
}

// The stored gearbox choice applies to the car the player drives, for as long as the player drives it.
TEST_F(CarControllerInputTest, StoredGearboxChoiceHoldsWhileThePlayerDrives) {
    struct Case {
        const char* what;
        // 1 stands for manual and 0 for automatic, the reverse of the AutomaticGearBox flag it is
        // compared with.
        int stored;  // -1: nothing stored
        bool carAutomatic, whileDriven;
    };
    const Case cases[] = {{"manual chosen", 1, true, false},
                          {"automatic chosen", 0, false, true},
                          {"no choice", -1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player leaves first, so that the car's own setting is back in place before the case
        // writes a new one and the stored choice is applied afresh on entering.
        player_->Uninitialize();
        // Clears the previous case's value; without this the "no choice" case would run with the 0
        // stored before it.
        engine::PlayerPrefs::DeleteKey(CarControllerInput::kManualGearboxKey);
        if (c.stored >= 0)
            engine::PlayerPrefs::SetInt(CarControllerInput::kManualGearboxKey, c.stored);
        car_->Gearbox.AutomaticGearBox = c.carAutomatic;
        player_->EnterInCar(car_);
        EXPECT_EQ(car_->Gearbox.AutomaticGearBox, c.whileDriven);
        player_->Uninitialize();
        EXPECT_EQ(car_->Gearbox.AutomaticGearBox, c.carAutomatic);  // the car's own box again
    }
}

TEST_F(CarControllerInputTest, CommandsWithoutACarDoNothing) {
    player_->Uninitialize();
    control_->ResetCar();
    control_->RestoreCar();
    control_->ConnectTrailer();
    control_->NextGear();
    control_->SwitchLights();
    control_->SwitchAlarm();
    // The sum covers the three commands the car counts; for the gear, lights and alarm calls the
    // test asks only that they return without a car.
    EXPECT_EQ(car_->resets + car_->restores + car_->trailers, 0);
}

TEST_F(CarControllerInputTest, NamedBindingsReadTheGamepadWithoutClamping) {
    control_->UseBindingsFromInputManager = true;
    input_->AddGamepad(1, "Test pad");
    input_->SetGamepadAxis(1, engine::GamepadAxis::RightTrigger, 1.0f);
    input_->SetGamepadAxis(1, engine::GamepadAxis::LeftTrigger, 1.0f);
    input_->SetGamepadButton(1, 0, true);  // south: handbrake
    input_->SetGamepadButton(1, 1, true);  // east: reset
    Frame();
    EXPECT_NEAR(control_->Acceleration(), 1.0f, 1e-5f);
    EXPECT_NEAR(control_->BrakeReverse(), 1.0f, 1e-5f);  // both pedals at once stay as they are
    EXPECT_TRUE(control_->HandBrake());
    EXPECT_EQ(car_->resets, 1);
    // The button is still down in this frame, so an unchanged count shows that a held reset button
    // fires once.
    Frame();
    EXPECT_EQ(car_->resets, 1);

    // A pedal bound to an axis that also goes negative passes it through as it is: the named
    // bindings clamp nothing (direct-key mode would hold the pedals to 0…1).
    control_->AccelerationAxis = "Pitch";
    control_->BrakeReverseAxis = "Steer";
    input_->SetGamepadAxis(1, engine::GamepadAxis::RightStickY, 1.0f);
    input_->SetGamepadAxis(1, engine::GamepadAxis::LeftStickX, -1.0f);
    Frame(30);  // past the axes' own smoothing
    // The smaller of the two is taken because one clearly negative pedal is enough to prove that
    // nothing clamps at 0, whichever sign the map gives each stick.
    EXPECT_LT(std::min(control_->Acceleration(), control_->BrakeReverse()), -0.9f);
    EXPECT_FLOAT_EQ(control_->Acceleration(), engine::Input::GetAxis("Pitch"));
    EXPECT_FLOAT_EQ(control_->BrakeReverse(), engine::Input::GetAxis("Steer"));
}

TEST_F(CarControllerInputTest, DpadFiresOnceAndOnlyAfterReturningToTheCentre) {
    control_->UseBindingsFromInputManager = true;
    input_->AddGamepad(1, "Test pad");
    input_->SetGamepadButton(1, 11, true);  // pad up: trailer
    Frame(3);
    EXPECT_EQ(car_->trailers, 1);
    input_->SetGamepadButton(1, 11, false);
    // This frame sees the pad centred, so the press of down that follows is a new one.
    Frame();
    input_->SetGamepadButton(1, 12, true);  // pad down held
    Frame(2);
    input_->SetGamepadButton(1, 12, false);  // straight from down to up, never centred
    input_->SetGamepadButton(1, 11, true);
    // The up direction is held for two frames, yet the trailer count stays at 1 because the pad
    // went from one end to the other without a centred frame between.
    Frame(2);
    EXPECT_EQ(car_->trailers, 1);
    input_->SetGamepadButton(1, 11, false);
    Frame();
    input_->SetGamepadButton(1, 11, true);
    Frame();
    EXPECT_EQ(car_->trailers, 2);
}

TEST_F(CarControllerInputTest, DesktopViewDeltaIsTheMouseAndRotationFollowsLastFramesMovement) {
    input_->AddMouseMovement({30.0f, -10.0f});
    Frame();
    // A tenth of the pixels moved: 30 and -10 become 3 and -1.
    EXPECT_NEAR(control_->ViewDelta().x, 3.0f, 1e-5f);
    EXPECT_NEAR(control_->ViewDelta().y, -1.0f, 1e-5f);
    EXPECT_FALSE(control_->ManualCameraRotation());  // judged on the previous frame's movement
    // No new movement arrives, so the view delta is already 0 in the frame where the rotation flag
    // turns on. One frame later the flag drops again.
    Frame();
    EXPECT_TRUE(control_->ManualCameraRotation());
    EXPECT_EQ(control_->ViewDelta().x, 0.0f);
    Frame();
    EXPECT_FALSE(control_->ManualCameraRotation());

    control_->RotateCameraWithMousePressed = true;
    input_->SetMouseButton(0, true);
    // With this option the held button alone turns the rotation on, in the same frame and without
    // any mouse movement.
    Frame();
    EXPECT_TRUE(control_->ManualCameraRotation());
}

// Adds an 800 x 600 screen with one interface element to the seated player, so a touch can land
// either on the interface or on free space.
class MobileCameraInputTest : public CarControllerInputTest {
protected:
    void SetUp() override {
        CarControllerInputTest::SetUp();
        engine::Platform::SetMobile(true);
        engine::Screen::SetSize(800, 600);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        auto* canvasObject = engine::GameObject::Create("Canvas");
        auto* canvas = canvasObject->AddComponent<engine::Canvas>();
        canvas->SetScaleMode(engine::Canvas::ScaleMode::ConstantPixelSize);
        // A pedal in the lower left corner.
        auto* pedal = engine::GameObject::Create("Pedal", canvasObject->transform());
        auto* rt = pedal->AddComponent<engine::RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        // With anchors and pivot at the lower left corner and one unit per pixel, the pedal covers
        // 0 to 200 in x and y: the tests' {50, 50} lies on it and {600, 400} does not.
        rt->SetSizeDelta({200, 200});
        rt->SetAnchoredPosition({0, 0});
        pedal->AddComponent<engine::Image>();
        // Lays the pedal out at once, because the first test queries the interface before it runs
        // a frame.
        canvas->UpdateLayout(800, 600);
    }
};

TEST_F(MobileCameraInputTest, AFingerOnTheInterfaceDoesNotTurnTheCameraAFingerOnFreeSpaceDoes) {
    ASSERT_TRUE(CarControllerInput::IsPointerOverUIObject({50, 50, 0}));
    ASSERT_FALSE(CarControllerInput::IsPointerOverUIObject({600, 400, 0}));

    input_->TouchDown(1, {50, 50});  // on the pedal
    Frame();
    EXPECT_FALSE(control_->ManualCameraRotation());
    // The first finger stays on the pedal, so steering by touch must not keep another finger from
    // turning the camera.
    input_->TouchDown(2, {600, 400});  // a second finger on free space
    Frame();
    EXPECT_TRUE(control_->ManualCameraRotation());
    input_->TouchMove(2, {620, 395});
    Frame();
    // Touch movement is passed on in whole pixels, 620 - 600 = 20 and 395 - 400 = -5, not in
    // tenths like the mouse.
    EXPECT_NEAR(control_->ViewDelta().x, 20.0f, 1e-3f);
    EXPECT_NEAR(control_->ViewDelta().y, -5.0f, 1e-3f);
}

TEST_F(MobileCameraInputTest, WhileOneFingerTurnsTheCameraANewFingerIsIgnored) {
    input_->TouchDown(1, {600, 400});
    Frame();
    ASSERT_TRUE(control_->ManualCameraRotation());
    input_->TouchDown(2, {700, 300});
    Frame();
    // The second finger moves 50 pixels, but the delta stays 0 because the camera follows the
    // finger that began the turn. When that finger moves from 600 to 610, the delta is 10.
    input_->TouchMove(2, {750, 300});  // the newcomer moves, the first finger stays
    Frame();
    EXPECT_EQ(control_->ViewDelta().x, 0.0f);
    input_->TouchMove(1, {610, 400});
    Frame();
    EXPECT_NEAR(control_->ViewDelta().x, 10.0f, 1e-3f);
}

}  // namespace
}  // namespace curbside::testing
