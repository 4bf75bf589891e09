/*
 * Binds a dashboard to a vehicle, changes the vehicle's state by hand and reads back the icons,
 * texts and needles. Data reaches the dashboard by two paths: part health arrives through events
 * and recolours an icon at once, while gear, speed, revs and warnings are picked up when Frames
 * steps the engine. What depends on the vehicle's equipment, such as the turbo gauge, is settled
 * in Initialize, so tests set those options before binding. The frame counts and expected fades
 * rest on a step of 0.02 s.
 */
#include <gtest/gtest.h>

#include "engine/core/LogCapture.h"
#include "engine/math/Quaternion.h"
#include "src/foundation/B.h"
#include "src/game/NotificationCenter.h"
#include "src/hud/DashboardRules.h"
#include "tests/src/hud/HudTestRig.h"

namespace curbside::testing {
namespace {

// Gives each test a freshly built, still unbound dashboard. ui_ is a plain pointer that the
// fixture does not delete.
class CarStateUITest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        ui_ = MakeDashboard();
        ASSERT_NE(ui_, nullptr);
    }
    // Euler angles can be read back as 0 to 360, while the gauges' end angles may be negative.
    // Values above 180 are shifted down by a full turn, so 240 becomes -120 and 180 itself stays
    // 180.
    static float ZAngle(engine::Transform* t) {
        float a = t->localEulerAngles().z;
        return a > 180.0f ? a - 360.0f : a;
    }
    // Compares red, green and blue and leaves alpha out, so a test that cares about fading has to
    // check alpha itself.
    static void ExpectColor(engine::Color got, engine::Color want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 1e-4f) << what;
        EXPECT_NEAR(got.g, want.g, 1e-4f) << what;
        EXPECT_NEAR(got.b, want.b, 1e-4f) << what;
    }
    CarStateUI* ui_ = nullptr;
};

TEST_F(CarStateUITest, BindingPlacesOneIconPerWheelAsTheCarIsSeenFromAbove) {
    StillCar s = MakeCar();
    ASSERT_TRUE(ui_->Initialize(s.car));
    ASSERT_EQ(ui_->WheelIcons().size(), 4u);
    EXPECT_FALSE(ui_->WheelImageRef->gameObject()->activeSelf()) << "the template itself is hidden";
    const float far = ui_->MaxLocalDistanceBetweenWheels;
    // One factor scales the wheel positions so that the farthest wheel fits the allowed distance.
    // The length includes the height of 0.3: it is about 1.64, which puts the icon at roughly 0.49
    // of the limit sideways and 0.85 upwards.
    const float k = far / engine::Vector3{0.8f, 0.3f, 1.4f}.magnitude();
    for (int j = 0; j < 4; ++j) {
        engine::Image* icon = ui_->WheelIcons()[j].get();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->gameObject()->name(), "Wheel_" + std::to_string(j));
        EXPECT_TRUE(icon->gameObject()->activeInHierarchy());
        EXPECT_EQ(icon->transform()->parent(), ui_->WheelImageRef->transform()->parent());
        // The icons are placed from the position stored when the wheel was created, with the car's
        // x kept as x, its z turned into the diagram's y, and the height dropped.
        const engine::Vector3 p = s.wheels[j]->LocalPositionAtCreation;
        const engine::Vector3 at = icon->transform()->localPosition();
        EXPECT_NEAR(at.x, p.x * k, 1e-3f);
        EXPECT_NEAR(at.y, p.z * k, 1e-3f) << "forward is up";
        EXPECT_NEAR(at.z, 0.0f, 1e-6f);
    }
    EXPECT_LT(ui_->WheelIcons()[0]->transform()->localPosition().x, 0.0f) << "left wheel on the left";
    EXPECT_GT(ui_->WheelIcons()[0]->transform()->localPosition().y, 0.0f) << "front wheel at the top";
    EXPECT_TRUE(ui_->EngineImage->gameObject()->activeSelf());
    EXPECT_TRUE(ui_->TurboStateGO->activeSelf() == s.car->Engine.EnableTurbo);
}

TEST_F(CarStateUITest, RebindingAndUnbindingLeaveNoIconsOrSubscriptionsBehind) {
    StillCar a = MakeCar("A");
    StillCar b = MakeCar("B");
    // Counted before B is bound, because a wheel may have subscribers of its own. The last check
    // compares with this number instead of with zero.
    const int ownSubscribers = b.wheels[1]->OnChangeHealthAction.subscriberCount();
    ASSERT_TRUE(ui_->Initialize(a.car));
    EXPECT_EQ(ui_->SubscribedParts(), 5u) << "four wheels and the engine";
    // A copy of the icon handles, since rebinding replaces the dashboard's own list. A handle
    // tests false once its object is destroyed, which is how the loop below sees that the icons
    // are gone.
    auto first = ui_->WheelIcons();
    ASSERT_TRUE(ui_->Initialize(b.car));
    EXPECT_EQ(ui_->SubscribedParts(), 5u);
    EXPECT_EQ(ui_->WheelIcons().size(), 4u);
    Frames(1);  // destroyed icons are gone at the end of the frame
    for (auto& icon : first)
        EXPECT_FALSE(icon) << "the first car's icons were removed";
    // The hidden template stays in the hierarchy and is counted. Leftover icons of A would raise
    // the total from 8 to 12.
    EXPECT_EQ(ui_->WheelImageRef->transform()->parent()->childCount(), 4 + 1 + 3)
        << "template, engine, body outline, backplate and the four icons of B only";

    // Damage to the first car no longer reaches the dashboard.
    const engine::Color before = ui_->WheelIcons()[0]->color();
    // If the dashboard were still subscribed to A, this event would recolour the icon that now
    // stands for B's wheel 0.
    a.wheels[0]->SetDamage(50.0f);
    ExpectColor(ui_->WheelIcons()[0]->color(), before, "B's icon after damage to A");

    auto icons = ui_->WheelIcons();
    ui_->Uninitialize();
    EXPECT_FALSE(ui_->IsInitialized());
    EXPECT_FALSE(ui_->gameObject()->activeSelf());
    EXPECT_EQ(ui_->SubscribedParts(), 0u);
    EXPECT_TRUE(ui_->WheelIcons().empty());
    Frames(1);
    for (auto& icon : icons)
        EXPECT_FALSE(icon);
    EXPECT_EQ(b.wheels[1]->OnChangeHealthAction.subscriberCount(), ownSubscribers) << "unsubscribed from the wheels";
}

TEST_F(CarStateUITest, PartIconsFollowTheHealthEvents) {
    StillCar s = MakeCar();
    ASSERT_TRUE(ui_->Initialize(s.car));
    engine::Image* fl = ui_->WheelIcons()[0].get();
    engine::Image* engineIcon = ui_->EngineImage.get();
    ExpectColor(fl->color(), ui_->FullHPPartColor, "intact wheel");
    ExpectColor(engineIcon->color(), ui_->FullHPPartColor, "intact engine");

    // SetDamage takes an amount of damage, so half of the initial health leaves a fraction of 0.5.
    // No frame is stepped before the check: the health event itself has to recolour the icon.
    s.wheels[0]->SetDamage(s.wheels[0]->InitHealth() * 0.5f);
    ExpectColor(fl->color(), DashboardRules::BlendColor(ui_->LowHPPartColor, ui_->HightHPPartColor, 0.5f),
                "half-health wheel: midway between the low and high colours");
    // Twice the initial health goes well past zero, and the icon must still show the dead colour
    // instead of a blend beyond the low end.
    s.engine->SetDamage(s.engine->InitHealth() * 2.0f);
    ExpectColor(engineIcon->color(), ui_->DeadPartColor, "dead engine");
    ExpectColor(ui_->WheelIcons()[1]->color(), ui_->FullHPPartColor, "the other wheels are untouched");

    s.wheels[0]->RestoreObject();
    s.engine->RestoreObject();
    ExpectColor(fl->color(), ui_->FullHPPartColor, "restored wheel");
    ExpectColor(engineIcon->color(), ui_->FullHPPartColor, "restored engine");
}

TEST_F(CarStateUITest, ADamagedWheelKeepsItsColourWhenTheDashboardIsBoundAgain) {
    StillCar s = MakeCar();
    // The damage comes before binding, so its event cannot reach the dashboard. Initialize has to
    // read the health itself: 0.25 lost leaves 0.75 for the blend.
    s.wheels[2]->SetDamage(s.wheels[2]->InitHealth() * 0.25f);
    ASSERT_TRUE(ui_->Initialize(s.car));
    ExpectColor(ui_->WheelIcons()[2]->color(),
                DashboardRules::BlendColor(ui_->LowHPPartColor, ui_->HightHPPartColor, 0.75f),
                "the icon starts with the wheel's current health");
}

TEST_F(CarStateUITest, ACarWithoutAnEnginePartHidesTheEngineIcon) {
    StillCar s = MakeCar("Car", false);
    ASSERT_TRUE(ui_->Initialize(s.car));
    EXPECT_FALSE(ui_->EngineImage->gameObject()->activeSelf());
    EXPECT_EQ(ui_->SubscribedParts(), 4u);
}

TEST_F(CarStateUITest, AVehicleThatIsNotACarShowsSpeedAndWheelsOnly) {
    engine::GameObject* go = engine::GameObject::Create("Trailer");
    // Built inactive and switched on after both wheels are in the list, so the vehicle does not
    // become active with an incomplete set.
    go->SetActive(false);
    go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* trailer = go->AddComponent<VehicleController>();
    for (float x : {-0.9f, 0.9f}) {
        engine::GameObject* w = engine::GameObject::Create("W", go->transform());
        w->transform()->SetLocalPosition({x, 0.3f, -1.0f});
        w->AddComponent<engine::WheelCollider>();
        trailer->Wheels.emplace_back(w->AddComponent<Wheel>());
    }
    go->SetActive(true);
    // With the controller disabled, the speed written by hand below stands while the frames run.
    trailer->SetEnabled(false);
    trailer->CurrentSpeed = 10.0f;  // 36 km/h

    ASSERT_TRUE(ui_->Initialize(trailer));
    EXPECT_EQ(ui_->Car(), nullptr);
    EXPECT_EQ(ui_->WheelIcons().size(), 2u);
    EXPECT_FALSE(ui_->TurboStateGO->activeSelf());
    EXPECT_FALSE(ui_->BoostStateGO->activeSelf());
    EXPECT_FALSE(ui_->EngineImage->gameObject()->activeSelf());
    // The gear text is compared with what it was before the frames, not with a fixed string:
    // without a car the dashboard has no gear to show and must leave the text alone.
    const std::string gearBefore = ui_->CurrentGearText->text();
    Frames(3);
    EXPECT_EQ(ui_->CurrentSpeedText->text(), "36");
    EXPECT_EQ(ui_->CurrentGearText->text(), gearBefore);
    for (engine::Image* icon : {ui_->ABSIcon.get(), ui_->TCSIcon.get(), ui_->HandbrakeIcon.get()})
        EXPECT_EQ(icon->color().a, 0.0f);
}

TEST_F(CarStateUITest, GearShowsNeutralBetweenGearsAndLettersForReverse) {
    StillCar s = MakeCar();
    // A marker text that the dashboard would not produce itself. If it survives binding and a
    // frame, nothing was written, because the text changes just when the shown gear differs from
    // the remembered one.
    ui_->CurrentGearText->SetText("designer");
    ASSERT_TRUE(ui_->Initialize(s.car));
    Frames(1);
    EXPECT_EQ(ui_->CurrentGearText->text(), "designer") << "gear 0 is the first remembered gear";

    s.car->SetCurrentGear(2);
    Frames(1);
    EXPECT_EQ(ui_->CurrentGearText->text(), "2");
    // The automatic box is switched off so that the change from 2 to 3 comes from the call to
    // NextGear and not from the gearbox's own choice.
    s.car->Gearbox.AutomaticGearBox = false;
    s.car->NextGear();  // the shift interrupts the drive for a moment
    ASSERT_TRUE(s.car->InChangeGear());
    Frames(1);
    EXPECT_EQ(ui_->CurrentGearText->text(), "N");
    s.car->SetEnabled(true);  // let the shift finish
    // The shift needs the car's own updates to finish. The limit of 50 frames, one second, keeps a
    // shift that never ends from hanging the test; the gear check below would then fail.
    for (int i = 0; i < 50 && s.car->InChangeGear(); ++i) Frames(1);
    s.car->SetEnabled(false);
    Frames(1);
    ASSERT_EQ(s.car->CurrentGear(), 3);
    EXPECT_EQ(ui_->CurrentGearText->text(), "3");

    s.car->SetCurrentGear(-1);
    Frames(1);
    EXPECT_EQ(ui_->CurrentGearText->text(), "R");
}

TEST_F(CarStateUITest, TachometerNeedleFillAndColoursFollowTheRevs) {
    StillCar s = MakeCar();
    const engine::Color designer = ui_->CurrentGearText->color();
    ASSERT_TRUE(ui_->Initialize(s.car));
    s.car->EngineRPM = 3500.0f;  // half of the maximum, far below the cut-off
    // The needle closes 30 % of its gap per frame, so after 60 frames about 0.7^60 of it is left,
    // far below the tolerances.
    Frames(60);
    EXPECT_NEAR(ui_->RpmPercent(), 0.5f, 1e-3f);
    EXPECT_NEAR(ZAngle(ui_->ArrowRotateTransform.get()),
                DashboardRules::Scale(ui_->ZeroRpmArrowAngle, ui_->MaxRpmArrowAnle, 0.5f), 0.05f);
    EXPECT_NEAR(ui_->FillTachometrImage->fillAmount(), DashboardRules::Scale(ui_->ZeroRpmFill, ui_->MaxRpmFill, 0.5f),
                1e-3f);
    ExpectColor(ui_->CurrentGearText->color(), designer, "low revs keep the designer's colour");

    // The state follows the real revs and not the smoothed needle. After one frame the needle
    // stands at about 0.63 of full scale, some 4400 rpm, yet 6501 rpm already counts as High.
    s.car->EngineRPM = 6800.0f - 299.0f;
    Frames(1);
    EXPECT_EQ(ui_->ShownRpmState(), RpmState::High);
    Frames(5);  // 0.1 s of transition, and the frame that lands on the target
    ExpectColor(ui_->CurrentGearText->color(), ui_->HighRpmColor, "gear text");
    ExpectColor(ui_->GearCircleImage->color(), ui_->HighRpmColor, "gear ring");
    ExpectColor(ui_->ArrowImage->color(), ui_->HighRpmColor, "needle");

    // One rpm lower, and exactly 300 below the cut-off, the state drops to Medium.
    s.car->EngineRPM = 6800.0f - 300.0f;
    Frames(1);
    EXPECT_EQ(ui_->ShownRpmState(), RpmState::Medium);
    // Half-way through the change the colour lies between the two.
    Frames(1);
    const engine::Color mid = ui_->CurrentGearText->color();
    EXPECT_LT(mid.g, ui_->MediumRpmColor.g);
    EXPECT_GT(mid.g, ui_->HighRpmColor.g);
    Frames(5);
    ExpectColor(ui_->ArrowImage->color(), ui_->MediumRpmColor, "needle at medium revs");

    s.car->EngineRPM = 99999.0f;
    Frames(60);
    EXPECT_NEAR(ZAngle(ui_->ArrowRotateTransform.get()), ui_->MaxRpmArrowAnle, 0.05f) << "pinned at the end stop";
}

TEST_F(CarStateUITest, TurboNeedleAndBoostBarShowOnlyForEnginesThatHaveThem) {
    StillCar plain = MakeCar("Plain");
    // Binding the plain car first shows that the second Initialize brings back gauges that the
    // first one had hidden.
    ASSERT_TRUE(ui_->Initialize(plain.car));
    EXPECT_FALSE(ui_->TurboStateGO->activeSelf());
    EXPECT_FALSE(ui_->BoostStateGO->activeSelf());

    StillCar s = MakeCar("Turbo");
    s.car->Engine.EnableTurbo = true;
    s.car->Engine.EnableBoost = true;
    // Engine.BoostAmount is the full supply, while the car's own BoostAmount is what remains: 1 of
    // 4 fills a quarter of the bar.
    s.car->Engine.BoostAmount = 4.0f;
    ASSERT_TRUE(ui_->Initialize(s.car));
    EXPECT_TRUE(ui_->TurboStateGO->activeSelf());
    EXPECT_TRUE(ui_->BoostStateGO->activeSelf());
    s.car->CurrentTurbo = 0.5f;
    s.car->BoostAmount = 1.0f;
    Frames(1);
    EXPECT_NEAR(ZAngle(ui_->TurboArrowTransform.get()),
                DashboardRules::Scale(ui_->ZeroTurboAngle, ui_->MaxTurboAngle, 0.5f), 0.05f);
    EXPECT_NEAR(ui_->BoostFillImage->fillAmount(), 0.25f, 1e-5f);
}

TEST_F(CarStateUITest, WarningIconsLightWithTheirAssistsAndFadeOut) {
    StillCar s = MakeCar();
    // The warning needs a non-zero TCS setting as well as a multiplier below 1. At a setting of 0
    // the icon would stay dark whatever the multiplier.
    s.car->Steer.TCS = 0.5f;
    ASSERT_TRUE(ui_->Initialize(s.car));
    for (engine::Image* icon : {ui_->ABSIcon.get(), ui_->TCSIcon.get(), ui_->HandbrakeIcon.get()})
        EXPECT_EQ(icon->color().a, 0.0f) << "all dark after binding";

    s.control->handBrake = true;
    s.car->ABSIsActive = true;
    s.car->TCSMultiplayer = 0.6f;
    // One frame is enough for full alpha, because lighting up has no transition; fading is the
    // slow direction.
    Frames(1);
    EXPECT_EQ(ui_->HandbrakeIcon->color().a, 1.0f);
    EXPECT_EQ(ui_->ABSIcon->color().a, 1.0f);
    EXPECT_EQ(ui_->TCSIcon->color().a, 1.0f);

    s.control->handBrake = false;
    s.car->ABSIsActive = false;
    s.car->TCSMultiplayer = 1.0f;
    // Each frame takes 0.2 off the alpha: two frames leave 0.6, and the next three bring it to
    // zero within rounding.
    Frames(2);
    EXPECT_NEAR(ui_->HandbrakeIcon->color().a, 0.6f, 1e-4f) << "fading";
    Frames(3);
    for (engine::Image* icon : {ui_->ABSIcon.get(), ui_->TCSIcon.get(), ui_->HandbrakeIcon.get()})
        EXPECT_LT(icon->color().a, 1e-6f) << "out within 0.1 s";
}

TEST_F(CarStateUITest, SpeedNumberRefreshesEveryUpdateInterval) {
    StillCar s = MakeCar();
    // Five frames of 0.02 s make one interval.
    ui_->UpdateSpeedTime = 0.1f;
    ASSERT_TRUE(ui_->Initialize(s.car));
    // CurrentSpeed is in metres per second, so dividing by 3.6 gives the wanted km/h. The values
    // sit on halves to show the rounding: 12.5 goes down to 12, 13.5 up to 14.
    s.car->CurrentSpeed = 12.5f / 3.6f;
    Frames(1);
    EXPECT_EQ(ui_->CurrentSpeedText->text(), "12") << "halves round to even";
    s.car->CurrentSpeed = 13.5f / 3.6f;
    // Three frames are 0.06 s, still inside the interval; three more make 0.12 s and pass it.
    Frames(3);
    EXPECT_EQ(ui_->CurrentSpeedText->text(), "12") << "not yet refreshed";
    Frames(3);
    EXPECT_EQ(ui_->CurrentSpeedText->text(), "14");
}

TEST_F(CarStateUITest, TheUnitFollowsTheMeasurementSystem) {
    EXPECT_EQ(ui_->MeasurementUnits->text(), "kmh");
    // Set before the second dashboard is built, because the unit text is expected to be right
    // before a vehicle is bound.
    B::GameSettings()->EnumMeasurementSystem = MeasurementSystem::Mile;
    CarStateUI* miles = MakeDashboard();
    ASSERT_NE(miles, nullptr);
    EXPECT_EQ(miles->MeasurementUnits->text(), "mph");
    StillCar s = MakeCar();
    ASSERT_TRUE(miles->Initialize(s.car));
    // 10 m/s is about 22.4 mph, shown as 22; in km/h it would read 36.
    s.car->CurrentSpeed = 10.0f;
    Frames(1);
    EXPECT_EQ(miles->CurrentSpeedText->text(), "22");
    // The settings are shared through a static accessor, so the unit is put back for whatever runs
    // next.
    B::GameSettings()->EnumMeasurementSystem = MeasurementSystem::KM;
}

TEST_F(CarStateUITest, LevelCompletedHidesTheDashboardButKeepsItBound) {
    StillCar s = MakeCar();
    ASSERT_TRUE(ui_->Initialize(s.car));
    Frames(1);  // start-up registers for the notification
    // The notification is delivered inside this call, so the dashboard is hidden without stepping
    // another frame.
    NotificationCenter::DefaultCenter()->PostNotification(nullptr, "LevelCompleted");
    EXPECT_FALSE(ui_->gameObject()->activeSelf());
    EXPECT_TRUE(ui_->IsInitialized());
    EXPECT_EQ(ui_->Vehicle(), s.car);
}

TEST_F(CarStateUITest, BindingWithoutAVehicleFailsWithTheErrorLine) {
    // The capture has to exist before the call whose message it is to catch.
    engine::LogCapture log;
    EXPECT_FALSE(ui_->Initialize(nullptr));
    EXPECT_TRUE(log.Contains("Error initialize player: Car is null"));
    EXPECT_TRUE(ui_->WheelIcons().empty());
}

}  // namespace
}  // namespace curbside::testing
