/*
 * Checks the small display helpers one at a time on objects built by hand: cockpit needles, a
 * fading label, a frame counter, a look-at component and the audio listener helper. The HudTest
 * base runs a headless engine whose frames last 0.02 s, so expected values follow from the number
 * of frames run. A test sets the inputs, steps with Frames and then reads the transform or text
 * that the component wrote.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Text.h"
#include "src/hud/DashboardInsideCar.h"
#include "src/hud/DisappearingText.h"
#include "src/hud/FPSCounter.h"
#include "src/hud/LookAtTransform.h"
#include "src/hud/SoundHelper.h"
#include "tests/src/hud/HudTestRig.h"

namespace curbside::testing {
namespace {

class DisplayHelpersTest : public HudTest {
protected:
    void TearDown() override {
        // The time scale is static and the frame counter test sets it to zero, so it goes back to
        // 1 even when that test fails half way.
        engine::Time::SetTimeScale(1.0f);
        HudTest::TearDown();
    }
    static float ZAngle(engine::Transform* t) { return t->localEulerAngles().z; }

    // A cockpit cluster under `parent` with its two needle pivots, wired as the car templates do.
    static DashboardInsideCar* MakeCluster(engine::Transform* parent) {
        engine::GameObject* go = engine::GameObject::Create("Cockpit", parent);
        // The object stays inactive until the pivots and MaxSpeed are set, so the cluster never
        // wakes half wired.
        go->SetActive(false);
        auto* d = go->AddComponent<DashboardInsideCar>();
        d->SpeedArrow = engine::GameObject::Create("Speed", go->transform())->transform();
        d->RPMArrow = engine::GameObject::Create("RPM", go->transform())->transform();
        d->MaxSpeed = 80.0f;
        go->SetActive(true);
        return d;
    }
};

TEST_F(DisplayHelpersTest, CockpitNeedlesFollowSpeedAndRevsUntilTheClusterDies) {
    StillCar s = MakeCar();
    DashboardInsideCar* d = MakeCluster(s.car->transform());
    s.car->CurrentSpeed = 40.0f;
    s.car->EngineRPM = 3500.0f;
    Frames(1);
    EXPECT_EQ(d->Car(), s.car);
    // A needle rests at 30 degrees and sweeps 210 more. Speed 40 of 80 and 3500 of 7000 rpm are
    // both one half, which gives 135.
    EXPECT_NEAR(ZAngle(d->SpeedArrow.get()), 30.0f + 210.0f * 0.5f, 0.05f);
    EXPECT_NEAR(ZAngle(d->RPMArrow.get()), 30.0f + 210.0f * 0.5f, 0.05f);
    s.car->CurrentSpeed = 500.0f;
    Frames(1);
    // 500 of 80 is held to a share of 1, so the needle stops at 30 + 210 = 240.
    EXPECT_NEAR(ZAngle(d->SpeedArrow.get()), 240.0f, 0.05f) << "held at the end stop";

    // A broken cluster keeps showing what it showed last.
    d->SetDamage(d->Health);
    ASSERT_TRUE(d->IsDead());
    s.car->CurrentSpeed = 0.0f;
    s.car->EngineRPM = 0.0f;
    Frames(1);
    // Speed and revs are zero now, so needles still being driven would have dropped to 30.
    EXPECT_NEAR(ZAngle(d->SpeedArrow.get()), 240.0f, 0.05f);
    EXPECT_NEAR(ZAngle(d->RPMArrow.get()), 135.0f, 0.05f);

    // Switched off, both needles drop to their rests.
    d->SetEnabled(false);
    // No frame runs in between: switching the component off moves the needles itself.
    EXPECT_NEAR(ZAngle(d->SpeedArrow.get()), 30.0f, 0.05f);
    EXPECT_NEAR(ZAngle(d->RPMArrow.get()), 30.0f, 0.05f);
}

TEST_F(DisplayHelpersTest, CockpitClusterWithoutAMaximumReadsZeroAndOutsideACarRemovesItself) {
    StillCar s = MakeCar();
    DashboardInsideCar* d = MakeCluster(s.car->transform());
    // With both maxima at zero there is no share to work out, and the needles must rest at 30
    // instead of taking an angle from a division by zero.
    d->MaxSpeed = 0.0f;
    s.car->Engine.MaxRPM = 0.0f;
    s.car->CurrentSpeed = 20.0f;
    s.car->EngineRPM = 3000.0f;
    Frames(1);
    EXPECT_NEAR(ZAngle(d->SpeedArrow.get()), 30.0f, 0.05f);
    EXPECT_NEAR(ZAngle(d->RPMArrow.get()), 30.0f, 0.05f);

    engine::LogCapture log;
    DashboardInsideCar* lost = MakeCluster(nullptr);
    // The reference turns false when the object is destroyed, so the check does not have to touch
    // the dead cluster.
    engine::Ref<engine::GameObject> go(lost->gameObject());
    Frames(1);
    EXPECT_TRUE(log.Contains("Car in parent not found"));
    EXPECT_FALSE(go) << "removed from the scene";
}

TEST_F(DisplayHelpersTest, ATextFadesOnceOverItsTimeAndIsThenGone) {
    struct Case {
        DisappearAction action;
        bool enter;  // the contact that happens
        bool fades;
    } cases[] = {{DisappearAction::EnterTrigger, true, true},
                 {DisappearAction::EnterTrigger, false, false},
                 {DisappearAction::ExitTrigger, false, true},
                 {DisappearAction::ExitTrigger, true, false}};
    for (const Case& c : cases) {
        // The tens digit of the trace is the action and the last digit is the contact, 1 for enter
        // and 0 for exit.
        SCOPED_TRACE(static_cast<int>(c.action) * 10 + c.enter);
        engine::GameObject* zone = engine::GameObject::Create("Zone");
        zone->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        auto* fade = zone->AddComponent<DisappearingText>();
        engine::GameObject* label = engine::GameObject::Create("Label", zone->transform());
        fade->Text = label->AddComponent<engine::Text>();
        fade->DisappearTime = 0.5f;
        fade->Action = c.action;
        engine::Ref<engine::GameObject> labelRef(label);
        auto* other = engine::GameObject::Create("Car")->AddComponent<engine::BoxCollider>();

        if (c.enter)
            fade->OnTriggerEnter(*other);
        else
            fade->OnTriggerExit(*other);
        EXPECT_EQ(fade->IsFading(), c.fades);
        if (!c.fades) {
            // 30 frames are 0.6 s, longer than the 0.5 s fade, so a fade started by mistake would
            // have removed the label by now.
            Frames(30);
            EXPECT_TRUE(labelRef) << "the other contact leaves the text alone";
            continue;
        }
        Frames(12);  // 0.24 s of 0.5
        const float alpha = fade->Text->color().a;
        // One frame takes 0.04 off the alpha, so the tolerance of 0.05 allows the fade to be one
        // frame ahead or behind.
        EXPECT_NEAR(alpha, 1.0f - 0.26f / 0.5f, 0.05f);
        // A second car during the fade changes nothing.
        fade->OnTriggerEnter(*other);
        fade->OnTriggerExit(*other);
        Frames(1);
        EXPECT_LT(fade->Text->color().a, alpha);
        // 12 + 1 + 14 frames make 0.54 s since the first contact, just past the 0.5 s. Had the
        // second contact restarted the fade, only 0.3 s would have run and the label would still
        // be there.
        Frames(14);
        EXPECT_FALSE(labelRef) << "gone once the fade has run";
    }
}

TEST_F(DisplayHelpersTest, FrameCounterShowsFramesPerRealSecondAndStopsWithTheGame) {
    engine::GameObject* go = engine::GameObject::Create("Fps");
    auto* text = go->AddComponent<engine::Text>();
    auto* fps = go->AddComponent<FPSCounter>();
    text->SetText("-");
    Frames(17);  // 15 counted frames fill 0.3 s; the next one shows them
    // 15 frames over 0.3 s make 50 per second, which matches the 0.02 s step.
    EXPECT_EQ(text->text(), "50");
    EXPECT_LE(fps->FpsCount, 1) << "counting starts again after a refresh";

    engine::Time::SetTimeScale(0.0f);
    text->SetText("paused");
    // At normal speed 40 frames would be 0.8 s, enough for more than one refresh.
    Frames(40);
    EXPECT_EQ(text->text(), "paused") << "no game time passes, so no refresh";

    engine::LogCapture log;
    engine::GameObject* bare = engine::GameObject::Create("NoText");
    auto* lonely = bare->AddComponent<FPSCounter>();
    Frames(1);
    // Without a Text beside it the counter logs its object's name and switches itself off, so the
    // message is not repeated every frame.
    EXPECT_FALSE(lonely->enabled());
    EXPECT_TRUE(log.Contains("[NoText] FPSCounter without Text"));
}

TEST_F(DisplayHelpersTest, LookAtTurnsTowardsTheTargetInItsParentsSpace) {
    engine::GameObject* parent = engine::GameObject::Create("Parent");
    parent->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));  // facing +x
    engine::GameObject* head = engine::GameObject::Create("Head", parent->transform());
    auto* look = head->AddComponent<LookAtTransform>();
    engine::GameObject* target = engine::GameObject::Create("Target");
    target->transform()->SetPosition({0, 0, 10});  // straight ahead in the world, to the parent's left
    look->TargetTransform = target->transform();
    Frames(1);
    EXPECT_LT((head->transform()->forward() - engine::Vector3{0, 0, 1}).magnitude(), 1e-4f);
    // The parent has turned 90 degrees and the head must face 0 in the world, so its local yaw is
    // -90, read back as 270.
    EXPECT_NEAR(head->transform()->localEulerAngles().y, 270.0f, 0.05f);

    look->RotationOffset = {0, 0, 30};
    Frames(1);
    // The offset turns about the head's own z axis, which is the aim itself, so forward stays put
    // and only the local z angle changes.
    EXPECT_LT((head->transform()->forward() - engine::Vector3{0, 0, 1}).magnitude(), 1e-4f)
        << "a roll after the look keeps the aim";
    EXPECT_NEAR(head->transform()->localEulerAngles().z, 30.0f, 0.05f);

    // Without a parent there is no space to turn in: it stays as it is.
    engine::GameObject* loose = engine::GameObject::Create("Loose");
    loose->AddComponent<LookAtTransform>()->TargetTransform = target->transform();
    Frames(1);
    EXPECT_TRUE(loose->transform()->rotation() == engine::Quaternion::identity());
}

TEST_F(DisplayHelpersTest, SoundHelperAddsOneListenerAndNoSplitScreen) {
    EXPECT_FALSE(SoundHelper::SoundSupportSplitScreen());
    engine::GameObject* walker = engine::GameObject::Create("Walker");
    EXPECT_TRUE(SoundHelper::TryAddAudioListiner(walker));
    // The second call finds the listener already there and returns false. The count below proves
    // that it added nothing.
    EXPECT_FALSE(SoundHelper::TryAddAudioListiner(walker));
    EXPECT_EQ(walker->GetComponents<engine::AudioListener>().size(), 1u);
    EXPECT_FALSE(SoundHelper::TryAddAudioListiner(nullptr));
}

}  // namespace
}  // namespace curbside::testing
