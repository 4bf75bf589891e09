/*
 * Builds a car with a known set of lamps in a simulated engine, steps it frame by frame and checks
 * what each lamp does. A test acts either through the car (throttle, brake, gear) or by calling
 * the lighting component, then reads the result back from the lamps: the state asked for, the
 * light source, the lens material and the emission colour. Group switches are also reported
 * through an event, which the fixture records so that tests can count them. Many waits are frame
 * counts worked out from fade and blink times, so they depend on the 0.02 s step.
 */
#include "src/effects/CarLighting.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/LogCapture.h"
#include "tests/src/effects/LampRig.h"
#include "tests/src/vehicles/CarTestRig.h"

namespace curbside::testing {
namespace {

using engine::Color;

// The rig car with a lights child: two hard headlights, two soft brake lamps, two lamps per signal
// side and one hard reversing lamp.
class CarLightingTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        Ground();
        // The lighting component is added before any lamp exists, so its lamps must be looked up
        // some time after AddComponent. The counts in the first test hold it to that.
        rig_ = BuildCar(RigOptions{}, [this](RigCar& r) {
            engine::GameObject* fx = engine::GameObject::Create("Effects", r.root->transform());
            lighting_ = fx->AddComponent<CarLighting>();
            for (int i = 0; i < 2; ++i) {
                heads_.push_back(MakeLamp(fx->transform(), "Head", CarLightType::Main, false));
                brakes_.push_back(MakeLamp(fx->transform(), "Brake", CarLightType::Brake, true));
                lefts_.push_back(MakeLamp(fx->transform(), "Left", CarLightType::TurnLeft, true));
                rights_.push_back(MakeLamp(fx->transform(), "Right", CarLightType::TurnRight, true));
            }
            reverse_ = MakeLamp(fx->transform(), "Reverse", CarLightType::Reverse, false);
        });
        // Subscribed before the first frame runs, so a switch reported during that frame would be
        // recorded too. Tests that expect exactly one report therefore also require that frame to
        // be silent for their group.
        lighting_->OnSetActiveLight.Subscribe([this](CarLightType t, bool on) { events_.emplace_back(t, on); });
        Frames(1);
    }

    // Compares every lamp with the wanted state, so AllOn(lamps, false) means that all are off,
    // not merely that some lamp is. An empty list passes either way.
    static bool AllOn(const std::vector<LightObject*>& lamps, bool on) {
        for (const LightObject* l : lamps)
            if (l->LightIsOn() != on)
                return false;
        return true;
    }
    // Counts reports for a group, not lamps: the two brake lamps going on together make one. The
    // list is not emptied during a test, so the numbers add up from set-up onwards.
    int Count(CarLightType type, bool on) const {
        int n = 0;
        for (const auto& [t, o] : events_) n += t == type && o == on;
        return n;
    }

    RigCar rig_;
    CarLighting* lighting_ = nullptr;
    std::vector<LightObject*> heads_, brakes_, lefts_, rights_;
    LightObject* reverse_ = nullptr;
    std::vector<std::pair<CarLightType, bool>> events_;
};

TEST_F(CarLightingTest, FindsItsLampsBelowTheCarAndStartsThemDark) {
    EXPECT_EQ(lighting_->Car(), rig_.car) << "the car above the lights child";
    EXPECT_EQ(lighting_->Lights(CarLightType::Main).size(), 2u);
    EXPECT_EQ(lighting_->Lights(CarLightType::Brake).size(), 2u);
    EXPECT_EQ(lighting_->Lights(CarLightType::TurnLeft).size(), 2u);
    EXPECT_EQ(lighting_->Lights(CarLightType::TurnRight).size(), 2u);
    EXPECT_EQ(lighting_->Lights(CarLightType::Reverse).size(), 1u);
    for (LightObject* l : heads_) {
        EXPECT_FALSE(l->LightIsOn());
        EXPECT_FALSE(LightShown(l));
        EXPECT_EQ(LensMaterial(l), UnlitLens());
    }
    for (LightObject* l : brakes_) {
        EXPECT_EQ(LensMaterial(l), LitLens()) << "a soft lamp always shows its lit lens";
        EXPECT_EQ(l->EmissionColor(), Color(0, 0, 0, 1)) << "and is dark by its emission";
        EXPECT_FALSE(LightShown(l));
    }
}

TEST_F(CarLightingTest, BrakeLightsAreOnWhileBrakingAndSwitchOnlyOnChange) {
    // One second at full throttle (50 frames) brings the car up to speed, so that the brakeReverse
    // input then produces a CurrentBrake above zero. The ASSERT below ends the test if it does
    // not, since the lamp checks would prove nothing.
    rig_.control->acceleration = 1;
    Frames(50);
    EXPECT_TRUE(AllOn(brakes_, false));
    rig_.control->acceleration = 0;
    rig_.control->brakeReverse = 1;
    Frames(3);
    ASSERT_GT(rig_.car->CurrentBrake, 0.0f);
    EXPECT_TRUE(AllOn(brakes_, true));
    Frames(20);
    EXPECT_EQ(Count(CarLightType::Brake, true), 1) << "braking on does not switch again";
    rig_.control->brakeReverse = 0;
    Frames(3);
    EXPECT_TRUE(AllOn(brakes_, false));
    EXPECT_EQ(Count(CarLightType::Brake, false), 1);
}

TEST_F(CarLightingTest, ReversingLightsFollowTheGear) {
    // The order matters: reverse comes twice, so the lamp must light again after going out, and it
    // is left once for 0 and once straight for 1. No frame runs between gear change and check, so
    // the lamp has to follow within SetCurrentGear itself.
    const std::pair<int, bool> cases[] = {{-1, true}, {0, false}, {-1, true}, {1, false}, {3, false}};
    for (const auto& [gear, lit] : cases) {
        rig_.car->SetCurrentGear(gear);
        EXPECT_EQ(reverse_->LightIsOn(), lit) << "gear " << gear;
        EXPECT_EQ(LightShown(reverse_), lit) << "gear " << gear;
    }
}

TEST_F(CarLightingTest, MainLightsToggleSwappingTheLensAndShowingTheBeams) {
    lighting_->SwitchMainLights();
    EXPECT_TRUE(lighting_->MainLightsIsOn());
    for (LightObject* l : heads_) {
        EXPECT_TRUE(l->LightIsOn());
        EXPECT_TRUE(LightShown(l));
        EXPECT_EQ(LensMaterial(l), LitLens());
    }
    lighting_->SwitchMainLights();
    for (LightObject* l : heads_) {
        EXPECT_FALSE(LightShown(l));
        EXPECT_EQ(LensMaterial(l), UnlitLens());
    }
    // Two toggles give one report each way, although the group has two headlights.
    EXPECT_EQ(Count(CarLightType::Main, true), 1);
    EXPECT_EQ(Count(CarLightType::Main, false), 1);
    // Switching the group directly leaves the toggle's state alone.
    lighting_->SetActiveMainLights(true);
    EXPECT_FALSE(lighting_->MainLightsIsOn());
}

TEST_F(CarLightingTest, SignalsBlinkAtTheirRateAndCancel) {
    lighting_->TurnsEnable(TurnsStates::Left);
    EXPECT_EQ(lighting_->CurrentTurnsState(), TurnsStates::Left);
    // Half period 0.5 s = 25 frames: on, off, on…; the other side stays dark throughout.
    std::vector<bool> seen;
    // Each pass covers 25 frames and samples after the 12th, near the middle of a half period, so
    // a frame of rounding cannot change the answer. The samples fall at 0.24, 0.74, 1.24 and 1.74
    // s, which gives on, off, on, off.
    for (int half = 0; half < 4; ++half) {
        Frames(12);
        seen.push_back(AllOn(lefts_, true));
        EXPECT_TRUE(AllOn(rights_, false));
        Frames(13);
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));

    // Left then right: straight across, one side's report off, the other's on.
    lighting_->TurnsEnable(TurnsStates::Right);
    // Two frames lie well inside the new side's first lit half, so exactly one "on" report is
    // expected for it.
    Frames(2);
    EXPECT_TRUE(AllOn(rights_, true));
    EXPECT_TRUE(AllOn(lefts_, false));
    EXPECT_EQ(Count(CarLightType::TurnRight, true), 1);

    // The same state again cancels: off at once and off for good.
    lighting_->TurnsEnable(TurnsStates::Right);
    EXPECT_EQ(lighting_->CurrentTurnsState(), TurnsStates::Off);
    EXPECT_EQ(Count(CarLightType::TurnRight, false), 1);
    // The samples are 0.26 s apart and reach 1.04 s, so they cover a whole 1 s blink period and
    // land in both halves. A blink still running would show up in at least one of them.
    for (int i = 0; i < 4; ++i) {
        Frames(13);
        EXPECT_TRUE(AllOn(rights_, false));
        EXPECT_TRUE(AllOn(lefts_, false));
    }
}

TEST_F(CarLightingTest, HazardLightsBlinkBothSidesTogether) {
    lighting_->TurnsEnable(TurnsStates::Alarm);
    for (int half = 0; half < 4; ++half) {
        Frames(12);
        // Halves 0 and 2 are lit, 1 and 3 dark, sampled mid-half as in the single-side test.
        const bool on = half % 2 == 0;
        EXPECT_TRUE(AllOn(lefts_, on)) << "half " << half;
        EXPECT_TRUE(AllOn(rights_, on)) << "half " << half;
        Frames(13);
    }
    lighting_->SwithOffAllLights();
    Frames(30);
    EXPECT_TRUE(AllOn(lefts_, false));
    EXPECT_TRUE(AllOn(rights_, false));
}

TEST_F(CarLightingTest, ASoftSwitchFadesOverItsTimeAndAForcedOneJumps) {
    LightObject* lamp = brakes_[0];
    // The lit material's hue (2, 1, 0) → tint (1, 0.5, 0); intensity 2 by default.
    const Color lit(2, 1, 0, 2);
    // The first argument is the wanted state, the second forces it: false lets a soft lamp fade,
    // true jumps to the end.
    lamp->Switch(true, false);
    EXPECT_TRUE(lamp->IsFading());
    EXPECT_FALSE(LightShown(lamp)) << "the light source comes at the end of the fade-in";
    // Two frames are 0.04 s of a 0.1 s fade, so red must lie strictly between 0 and 2.
    Frames(2);
    EXPECT_GT(lamp->EmissionColor().r, 0.0f);
    EXPECT_LT(lamp->EmissionColor().r, lit.r);
    Frames(5);  // 10 per second: 0.1 s, and the frame that ends it
    EXPECT_FALSE(lamp->IsFading());
    EXPECT_EQ(lamp->EmissionColor(), lit);
    EXPECT_TRUE(LightShown(lamp));

    lamp->Switch(false, false);
    EXPECT_FALSE(LightShown(lamp)) << "the light source goes at once";
    EXPECT_EQ(lamp->EmissionColor(), Color(1, 0.5f, 0, 1)) << "the fade-out starts from white";
    Frames(20);
    EXPECT_TRUE(lamp->IsFading()) << "2 per second: 0.5 s";
    // Toggled mid-fade: the fade-in restarts from dark, not from where the fade-out was.
    lamp->Switch(true, false);
    // Black during a fade-in has alpha 2 because the intensity is already applied, while a lamp
    // that has been switched off rests at alpha 1. The alpha shows that the fade-in restarted.
    EXPECT_EQ(lamp->EmissionColor(), Color(0, 0, 0, 2));
    Frames(8);
    EXPECT_EQ(lamp->EmissionColor(), lit);

    lamp->Switch(false, true);
    EXPECT_FALSE(lamp->IsFading());
    EXPECT_EQ(lamp->EmissionColor(), Color(0, 0, 0, 1));
}

TEST_F(CarLightingTest, ABrokenLampStaysDarkUntilRestored) {
    lighting_->SwitchMainLights();
    lighting_->SetActiveBrake(true);
    Frames(10);
    LightObject* head = heads_[0];
    LightObject* brake = brakes_[0];
    head->Kill();
    brake->Kill();
    EXPECT_FALSE(LightShown(head));
    EXPECT_EQ(LensMaterial(head), BrokenLens());
    // Neither channel is expected to go negative, so a zero sum means both are dark. Blue is zero
    // in the tint anyway.
    EXPECT_EQ(brake->EmissionColor().r + brake->EmissionColor().g, 0.0f) << "a broken soft lamp gives no light";
    EXPECT_TRUE(head->LightIsOn()) << "it remembers it should be lit";

    // Requests to light up are ignored; switching off still fades, in the dark.
    lighting_->SwitchMainLights();
    lighting_->SwitchMainLights();
    lighting_->SetActiveBrake(false);
    lighting_->SetActiveBrake(true);
    // 30 frames are 0.6 s, longer than the 0.5 s fade-out.
    Frames(30);
    EXPECT_FALSE(head->LightIsOn());
    EXPECT_FALSE(LightShown(head));
    EXPECT_FALSE(brake->LightIsOn());
    EXPECT_EQ(brake->EmissionColor().r, 0.0f);
    EXPECT_TRUE(LightShown(heads_[1])) << "the other headlight is lit again";

    // Restored while the others are lit: it stays as it was last switched (off) until the next switch.
    head->RestoreObject();
    brake->RestoreObject();
    EXPECT_FALSE(LightShown(head));
    EXPECT_EQ(LensMaterial(brake), LitLens()) << "the soft lamp has its lit lens back";
    // The group already counts as on, yet the call must still reach each lamp, or the mended
    // headlight would stay dark.
    lighting_->SetActiveMainLights(true);
    EXPECT_TRUE(LightShown(head));
    EXPECT_EQ(LensMaterial(head), LitLens());

    // Broken while lit and mended: back lit, light source and lens.
    head->Kill();
    head->RestoreObject();
    EXPECT_TRUE(LightShown(head));
    EXPECT_EQ(LensMaterial(head), LitLens());
}

TEST_F(CarLightingTest, EveryCallIsRepeatedOnTheTrailersLights) {
    engine::GameObject* trailer = engine::GameObject::Create("Trailer");
    auto* trailerLights = trailer->AddComponent<CarLighting>();
    LightObject* tMain = MakeLamp(trailer->transform(), "Tail", CarLightType::Main, true);
    LightObject* tBrake = MakeLamp(trailer->transform(), "Brake", CarLightType::Brake, true);
    LightObject* tReverse = MakeLamp(trailer->transform(), "Reverse", CarLightType::Reverse, false);
    LightObject* tLeft = MakeLamp(trailer->transform(), "Left", CarLightType::TurnLeft, true);
    LightObject* tRight = MakeLamp(trailer->transform(), "Right", CarLightType::TurnRight, true);
    // The trailer's lamps were added after its component, so a frame is run before the first use.
    // Nothing above the trailer is a car, hence the null Car().
    Frames(1);
    EXPECT_EQ(trailerLights->Car(), nullptr);
    lighting_->SetAdditionalLighting(trailerLights);

    lighting_->SwitchMainLights();
    lighting_->SetActiveBrake(true);
    rig_.car->SetCurrentGear(-1);
    lighting_->TurnsEnable(TurnsStates::Alarm);
    // No frame has run since the calls, yet the soft lamps already count as on: LightIsOn gives
    // the state asked for, not how far the fade has come.
    EXPECT_TRUE(tMain->LightIsOn());
    EXPECT_TRUE(tBrake->LightIsOn());
    EXPECT_TRUE(tReverse->LightIsOn());
    EXPECT_TRUE(tLeft->LightIsOn());
    EXPECT_TRUE(tRight->LightIsOn());
    EXPECT_EQ(trailerLights->CurrentTurnsState(), TurnsStates::Alarm);

    // Unhitching switches the trailer's lights off.
    lighting_->SetAdditionalLighting(nullptr);
    // The trailer goes dark by this call of its own, made after the link is cut, so the car does
    // not take part.
    trailerLights->SwithOffAllLights();
    Frames(1);
    EXPECT_FALSE(tMain->LightIsOn());
    EXPECT_FALSE(tBrake->LightIsOn());
    EXPECT_FALSE(tReverse->LightIsOn());
    EXPECT_FALSE(tLeft->LightIsOn());
    EXPECT_TRUE(heads_[0]->LightIsOn()) << "the car's own lights are untouched";

    // A chain that leads back to itself passes each call round once and ends.
    lighting_->SetAdditionalLighting(trailerLights);
    trailerLights->SetAdditionalLighting(lighting_);
    // The car's main lights are still on, so one pass puts them out and a second trip round the
    // ring would light them again. The signal check works the same way: Left received twice would
    // cancel to Off.
    lighting_->SwitchMainLights();
    EXPECT_FALSE(heads_[0]->LightIsOn());
    EXPECT_FALSE(tMain->LightIsOn());
    lighting_->TurnsEnable(TurnsStates::Left);
    EXPECT_EQ(lighting_->CurrentTurnsState(), TurnsStates::Left);
    EXPECT_EQ(trailerLights->CurrentTurnsState(), TurnsStates::Left);
}

}  // namespace
}  // namespace curbside::testing
