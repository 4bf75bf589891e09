#include "src/vehicles/CarController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "src/damage/DamageableObject.h"
#include "tests/src/vehicles/CarTestRig.h"

namespace curbside {
namespace {

using namespace curbside::testing;

class CarControllerTest : public CarTest {
protected:
    static RigOptions Airborne(bool automatic = true) {
        RigOptions o;
        o.airborne = true;
        o.automatic = automatic;
        return o;
    }
};

TEST_F(CarControllerTest, CreationBuildsRatiosDriveWheelsAndSteering) {
    RigCar r = BuildCar(Airborne(), [](RigCar& r) { r.wheels[FL]->SteerPercent = -0.5f; });
    CarController& c = *r.car;
    EXPECT_EQ(c.CarControl.get(), static_cast<ICarControl*>(r.control));  // found on its own object
    EXPECT_EQ(c.AllGearsRatio(), (std::vector<float>{-12.8f, 0.0f, 14.0f, 8.4f, 5.6f, 4.0f}));
    EXPECT_EQ(c.ForwardGears(), 4);
    ASSERT_EQ(c.DriveWheels().size(), 2u);
    EXPECT_EQ(c.DriveWheels()[0].get(), r.wheels[RL]);
    EXPECT_FLOAT_EQ(c.MaxMotorTorquePerWheel(), 200.0f);
    EXPECT_EQ(c.SteeringWheels.size(), 2u);
    EXPECT_FLOAT_EQ(c.WheelMaxSteerAngle, 1.0f);
    EXPECT_TRUE(c.EngineIsOn);
    EXPECT_FLOAT_EQ(c.EngineRPM, c.MinRPM());
    EXPECT_FLOAT_EQ(c.BoostAmount, c.Engine.BoostAmount);
    EXPECT_FLOAT_EQ(c.EngineHealth(), 1.0f);
}

TEST_F(CarControllerTest, CarWithoutDriveWheelsGetsNoTorqueRatherThanInfinite) {
    RigCar r = BuildCar(Airborne(false), [](RigCar& r) {
        for (Wheel* w : r.wheels) w->DriveWheel = false;
    });
    // Wheels that are not driven never take motor torque, so the share itself is what can go wrong.
    EXPECT_FLOAT_EQ(r.car->MaxMotorTorquePerWheel(), 0.0f);
}

TEST_F(CarControllerTest, EngineHealthScalesThePedalAndTheWheelTorque) {
    DamageableObject* part = nullptr;
    RigCar r = BuildCar(Airborne(false), [&](RigCar& r) {
        engine::GameObject* e = engine::GameObject::Create("Engine", r.root->transform());
        part = e->AddComponent<DamageableObject>();
        r.car->EngineDamageableObject = part;
    });
    r.control->acceleration = 0.8f;
    Frames(1);
    EXPECT_FLOAT_EQ(r.car->CurrentAcceleration, 0.8f);
    part->SetDamage(part->Health * 0.75f);
    ASSERT_FLOAT_EQ(r.car->EngineHealth(), 0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(r.car->CurrentAcceleration, 0.2f);
    // Free revving in neutral follows the pedal the engine gets: idle + 1000 × 0.2.
    EXPECT_FLOAT_EQ(r.car->TargetRPM, std::clamp((r.car->EngineRPM + 1000.0f) * 0.2f, r.car->MinRPM(),
                                                 r.car->MaxRPM()));
}

TEST_F(CarControllerTest, CarDeactivatedWhileStartingCanStartAgain) {
    RigOptions o = Airborne();
    o.engineOn = false;
    RigCar r = BuildCar(o, [](RigCar& r) { r.car->StartEngineDellay = 0.2f; });
    r.control->acceleration = 1.0f;
    Frames(2);
    ASSERT_TRUE(r.car->IsStartingEngine());
    r.root->SetActive(false);  // the routine ends with the object
    EXPECT_FALSE(r.car->IsStartingEngine());
    r.root->SetActive(true);
    Frames(20);
    EXPECT_TRUE(r.car->EngineIsOn);
}

TEST_F(CarControllerTest, StoppedEngineLeavesNoLoadBoostOrTractionCut) {
    RigCar r = BuildCar(Airborne(false), [](RigCar& r) {
        r.car->Engine.EnableBoost = true;
        r.car->Steer.TCS = 1.0f;
    });
    r.control->acceleration = 1.0f;
    r.control->boost = true;
    Frames(5);
    ASSERT_TRUE(r.car->InBoost);
    ASSERT_NE(r.car->EngineLoad, 0.0f);
    r.car->TCSMultiplayer = 0.3f;  // as a cut would leave it
    r.car->StopEngine();
    r.control->acceleration = 0.0f;
    Frames(1);
    EXPECT_FALSE(r.car->InBoost);
    EXPECT_FLOAT_EQ(r.car->EngineLoad, 0.0f);
    EXPECT_FLOAT_EQ(r.car->TCSMultiplayer, 1.0f);
}

// Nobody drives a car whose engine is off: it holds on its handbrake wheels. A running car without a
// driver idles free, and a driven car with the engine off brakes only as its driver says.
TEST_F(CarControllerTest, CarLeftWithTheEngineOffHoldsOnItsHandbrake) {
    struct Case {
        const char* what;
        bool control, engineOn;
        float rear;
    };
    const Case cases[] = {{"left, engine off", false, false, 1500.0f},
                          {"left, engine running", false, true, 0.0f},
                          {"driven, engine off", true, false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigOptions o = Airborne(false);
        o.engineOn = c.engineOn;
        o.withControl = c.control;
        RigCar r = BuildCar(o);
        Frames(1);
        EXPECT_FLOAT_EQ(r.wheels[RL]->RequestedBrakeTorque(), c.rear);
        EXPECT_FLOAT_EQ(r.wheels[FL]->RequestedBrakeTorque(), 0.0f);
        engine::DestroyImmediate(r.root);
    }
}

// A wheel torn off by damage counts for nothing: it leaves no slip for traction control, the gearbox
// and the anti-lock to read, and no suspension travel for the other side's anti-roll bar to push
// against.
TEST_F(CarControllerTest, DeadWheelCountsForNothing) {
    Ground();
    std::vector<RigCar> cars;
    for (const float bar : {1.0f, 0.0f}) {
        RigOptions o;
        o.position = {bar > 0.0f ? 0.0f : 10.0f, 0.05f, 0};
        cars.push_back(BuildCar(o, [bar](RigCar& r) {
            r.car->Steer.ABS = 1.0f;
            r.wheels[FL]->AntiRollBar = r.wheels[FR]->AntiRollBar = bar;
            r.wheels[FL]->AntiRollWheel = r.wheels[FR];
            r.wheels[FR]->AntiRollWheel = r.wheels[FL];
        }));
    }
    Frames(50);
    for (RigCar& r : cars) {
        Wheel& dead = *r.wheels[FL];
        dead.ForwardSlipNormalized = 5.0f;  // what a locked wheel leaves behind
        dead.SidewaysSlipNormalized = 5.0f;
        dead.SuspensionPos = 1.0f;
        dead.SetDamage(1000);
        EXPECT_EQ(dead.ForwardSlipNormalized, 0.0f);
        EXPECT_EQ(dead.SidewaysSlipNormalized, 0.0f);
        EXPECT_EQ(dead.SlipNormalized, 0.0f);
        EXPECT_EQ(dead.SuspensionPos, 0.0f);
        r.control->brakeReverse = 1.0f;  // at a standstill: nothing slips, the anti-lock stays dark
    }
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        EXPECT_FALSE(cars[0].car->ABSIsActive);
    }
    // The bar of the axle that lost a wheel does nothing: both cars sag onto the corner alike.
    const engine::Quaternion withBar = cars[0].root->transform()->rotation();
    const engine::Quaternion withoutBar = cars[1].root->transform()->rotation();
    EXPECT_GT(engine::Quaternion::Dot(withBar, withoutBar), 0.99999f);
}

TEST_F(CarControllerTest, GearSetterRaisesOnlyOnChange) {
    RigCar r = BuildCar(Airborne(false));
    std::vector<int> gears;
    r.car->OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    r.car->SetCurrentGear(2);
    r.car->SetCurrentGear(2);
    r.car->SetCurrentGear(-1);
    EXPECT_EQ(gears, (std::vector<int>{2, -1}));
    EXPECT_EQ(r.car->CurrentGearIndex(), 0);
}

TEST_F(CarControllerTest, EngineStartsAboveHalfThrottleAndRampsToIdle) {
    RigOptions o = Airborne();
    o.engineOn = false;
    RigCar r = BuildCar(o, [](RigCar& r) { r.car->StartEngineDellay = 0.4f; });
    std::vector<float> startEvents;
    r.car->OnStartEngineAction.Subscribe([&](float d) { startEvents.push_back(d); });

    r.control->acceleration = 0.5f;
    Frames(5);
    EXPECT_TRUE(startEvents.empty());
    EXPECT_FALSE(r.car->EngineIsOn);

    r.control->acceleration = 0.51f;
    Frames(1);
    ASSERT_EQ(startEvents, std::vector<float>{0.4f});
    EXPECT_TRUE(r.car->IsStartingEngine());
    r.control->acceleration = 0.0f;
    std::vector<float> rpm;
    while (r.car->IsStartingEngine() && rpm.size() < 100) {
        Frames(1);
        rpm.push_back(r.car->EngineRPM);
    }
    // One frame of 0.02 s per resumption: a t² ramp, 175 rpm at half time, exactly idle at the end.
    ASSERT_EQ(rpm.size(), 20u);
    EXPECT_NEAR(rpm[9], 175.0f, 0.5f);
    for (std::size_t i = 1; i < rpm.size(); ++i) EXPECT_GE(rpm[i], rpm[i - 1]);
    EXPECT_FLOAT_EQ(rpm.back(), r.car->MinRPM());
    EXPECT_TRUE(r.car->EngineIsOn);
    EXPECT_EQ(startEvents.size(), 1u);
}

TEST_F(CarControllerTest, DeadEngineKeepsTryingAndNeverStartsHealthyOneAlwaysDoes) {
    for (const bool dead : {true, false}) {
        RigOptions o = Airborne();
        o.engineOn = false;
        DamageableObject* part = nullptr;
        RigCar r = BuildCar(o, [&](RigCar& r) {
            engine::GameObject* e = engine::GameObject::Create("Engine", r.root->transform());
            part = e->AddComponent<DamageableObject>();
            r.car->EngineDamageableObject = part;
            r.car->StartEngineDellay = 0.0f;  // every attempt is over in its own step
        });
        if (dead)
            part->SetDamage(part->Health);
        int attempts = 0;
        r.car->OnStartEngineAction.Subscribe([&](float) { ++attempts; });
        r.control->acceleration = 1.0f;
        Frames(40);
        if (dead) {
            EXPECT_FALSE(r.car->EngineIsOn);
            EXPECT_EQ(attempts, 40);  // a new attempt every step, silently failing
        } else {
            EXPECT_TRUE(r.car->EngineIsOn);
            EXPECT_EQ(attempts, 1);
        }
        engine::DestroyImmediate(r.root);
    }
}

TEST_F(CarControllerTest, NoControlSourceIdlesAndNeverStarts) {
    RigOptions o = Airborne();
    o.withControl = false;
    RigCar r = BuildCar(o);
    Frames(20);
    EXPECT_TRUE(r.car->EngineIsOn);
    EXPECT_FLOAT_EQ(r.car->CurrentAcceleration, 0.0f);
    EXPECT_FLOAT_EQ(r.car->CurrentBrake, 0.0f);
    EXPECT_NEAR(r.car->EngineRPM, r.car->MinRPM(), 1.0f);
}

TEST_F(CarControllerTest, FullThrottleInNeutralHitsTheLimiterAndCutsRepeatedly) {
    RigCar r = BuildCar(Airborne(false));  // manual: stays in neutral
    int backfires = 0, cuts = 0;
    r.car->BackFireAction.Subscribe([&] { ++backfires; });
    r.control->acceleration = 1.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(r.car->TargetRPM, r.car->MinRPM() + 1000.0f) << "free revving from idle";
    bool wasInCut = false;
    float lowestInCut = 1e9f, highest = 0.0f;
    int cutSteps = 0;
    for (int i = 0; i < 3000; ++i) {
        Frames(1);
        highest = std::max(highest, r.car->EngineRPM);
        if (r.car->InCutOff) {
            ++cutSteps;
            lowestInCut = std::min(lowestInCut, r.car->EngineRPM);
        }
        if (r.car->InCutOff && !wasInCut)
            ++cuts;
        wasInCut = r.car->InCutOff;
    }
    EXPECT_GT(cuts, 100);
    EXPECT_LT(highest, r.car->MaxRPM());
    EXPECT_GE(lowestInCut, r.car->Engine.TargetCutOffRPM - 1.0f);
    // Each cut lasts CutOffTime: 5 steps of 0.02 s.
    EXPECT_NEAR(static_cast<float>(cutSteps) / static_cast<float>(cuts), 5.0f, 0.6f);
    // One draw per cut at 20 %.
    EXPECT_NEAR(static_cast<float>(backfires) / static_cast<float>(cuts), 0.2f, 0.07f);
}

TEST_F(CarControllerTest, UpShiftsMayBackfireAndInterruptTorque) {
    RigCar r = BuildCar(Airborne(false), [](RigCar& r) { r.car->Engine.ProbabilityBackfire = 1.0f; });
    int backfires = 0;
    r.car->BackFireAction.Subscribe([&] { ++backfires; });
    r.control->acceleration = 1.0f;
    r.car->NextGear();  // neutral → first
    EXPECT_EQ(r.car->CurrentGear(), 1);
    EXPECT_EQ(backfires, 1);
    EXPECT_TRUE(r.car->InChangeGear());
    r.car->NextGear();  // ignored while the shift runs
    r.car->PrevGear();
    EXPECT_EQ(r.car->CurrentGear(), 1);
    // 0.3 s without torque at full throttle.
    for (int i = 0; i < 14; ++i) {
        Frames(1);
        EXPECT_FLOAT_EQ(r.colliders[RL]->motorTorque(), 0.0f) << i;
        EXPECT_FLOAT_EQ(r.colliders[RR]->motorTorque(), 0.0f) << i;
    }
    Frames(3);
    EXPECT_FALSE(r.car->InChangeGear());
    EXPECT_GT(r.colliders[RL]->motorTorque(), 0.0f);
    EXPECT_FLOAT_EQ(r.colliders[FL]->motorTorque(), 0.0f);  // not a drive wheel
    r.car->PrevGear();
    EXPECT_EQ(r.car->CurrentGear(), 0);
    EXPECT_EQ(backfires, 1);  // down-shifts never backfire
}

TEST_F(CarControllerTest, CarWithoutReverseGearGetsNoTorqueInReverse) {
    RigCar r = BuildCar(Airborne(false), [](RigCar& r) { r.car->Gearbox.HasRGear = false; });
    r.car->PrevGear();  // neutral → reverse even without one
    ASSERT_EQ(r.car->CurrentGear(), -1);
    r.control->acceleration = 1.0f;
    Frames(30);
    EXPECT_FLOAT_EQ(r.colliders[RL]->motorTorque(), 0.0f);
    EXPECT_FLOAT_EQ(r.car->TargetRPM, r.car->MinRPM());
}

TEST_F(CarControllerTest, BrakeReverseFromStandstillSelectsReverseAndSwapsPedals) {
    Ground();
    RigCar r = BuildCar();
    Frames(40);  // settle on the wheels
    r.control->brakeReverse = 1.0f;
    Frames(1);
    EXPECT_EQ(r.car->CurrentGear(), -1);
    Frames(1);
    EXPECT_FLOAT_EQ(r.car->CurrentAcceleration, 1.0f);  // the brake pedal drives
    EXPECT_FLOAT_EQ(r.car->CurrentBrake, 0.0f);
    EXPECT_LT(r.colliders[RL]->motorTorque(), 0.0f);
    Frames(50);
    const engine::Vector3 local = r.root->transform()->InverseTransformDirection(r.rb->velocity());
    EXPECT_LT(local.z, -1.0f);
    EXPECT_EQ(r.car->VehicleDirection(), -1);
    // The accelerator now brakes.
    r.control->acceleration = 1.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(r.car->CurrentBrake, 1.0f);
    // Released in reverse while rolling back: stays in reverse until the car stops, then neutral.
    r.control->acceleration = 0.0f;
    r.control->brakeReverse = 0.0f;
    Frames(1);
    EXPECT_EQ(r.car->CurrentGear(), -1);
}

TEST_F(CarControllerTest, BrakeStepCases) {
    RigCar r = BuildCar(Airborne(false), [](RigCar& r) { r.car->Steer.ABS = 1.0f; });
    auto requested = [&](int w) { return r.wheels[w]->RequestedBrakeTorque(); };
    // Handbrake with the foot brake: only the handbrake wheels, at their full torque.
    r.control->handBrake = true;
    r.control->brakeReverse = 0.5f;
    Frames(1);
    EXPECT_FLOAT_EQ(requested(FL), 0.0f);
    EXPECT_FLOAT_EQ(requested(RL), 1500.0f);
    // Both pedals at a standstill: driven wheels free, the others hold.
    r.control->handBrake = false;
    r.control->acceleration = 1.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(requested(FL), 750.0f);
    EXPECT_FLOAT_EQ(requested(RL), 0.0f);
    // Anti-lock in the air: no wheel slips, so none is released.
    r.control->acceleration = 0.0f;
    Frames(1);
    EXPECT_FALSE(r.car->ABSIsActive);
    for (int w : {FL, FR, RL, RR}) EXPECT_FLOAT_EQ(requested(w), 750.0f);
}

// Full brake at 20 m/s on the ground: with ABS each step releases exactly the wheels whose slip of
// the physics step just done is past 1.6 and brakes the others in full; without it the wheels lock
// and are never released.
TEST_F(CarControllerTest, AntiLockReleasesTheWheelsPastTheThreshold) {
    for (const float abs : {1.0f, 0.0f}) {
        SCOPED_TRACE(abs);
        if (abs == 0.0f) {  // a fresh world for the second car
            TearDown();
            SetUp();
        }
        Ground();
        RigOptions o;
        o.automatic = false;  // the brake pedal only brakes
        RigCar r = BuildCar(o, [&](RigCar& r) { r.car->Steer.ABS = abs; });
        Frames(40);
        r.rb->SetVelocity(r.root->transform()->forward() * 20.0f);
        Frames(2);
        r.control->brakeReverse = 1.0f;
        int releasedSteps = 0;
        float mostSlip = 0.0f;
        for (int step = 0; step < 60 && r.car->CurrentSpeed > 3.0f; ++step) {
            Frames(1);
            releasedSteps += r.car->ABSIsActive;
            for (int w : {FL, FR, RL, RR}) {
                const Wheel& wheel = *r.wheels[w];
                mostSlip = std::max(mostSlip, wheel.ForwardSlipNormalized);
                const bool past = abs > 0.0f && wheel.ForwardSlipNormalized > 1.6f;
                EXPECT_FLOAT_EQ(wheel.RequestedBrakeTorque(), past ? 0.0f : 1500.0f) << "step " << step;
            }
        }
        EXPECT_GT(mostSlip, 1.6f);  // the brakes are strong enough to lock the wheels
        if (abs > 0.0f)
            EXPECT_GT(releasedSteps, 0);
        else
            EXPECT_EQ(releasedSteps, 0);
    }
}

// Full throttle from rest on wheels that can spin. The traction control must hold them near their
// grip rather than switch the torque on and off: a wheel that spun in one step grips again in the
// next, and a control that goes on reading the spin for steps afterwards leaves the car with no drive
// most of the time, slower than with no traction control at all.
TEST_F(CarControllerTest, TractionControlHoldsTheLaunchNearTheGripInsteadOfSwitchingItOff) {
    float speedWithout = 0.0f;
    for (const float tcs : {0.0f, 1.0f}) {
        SCOPED_TRACE(tcs);
        if (tcs > 0.0f) {  // a fresh world for the second car
            TearDown();
            SetUp();
        }
        Ground();
        RigCar r = BuildCar(RigOptions{}, [&](RigCar& r) { r.car->Steer.TCS = tcs; });
        Frames(40);
        r.control->acceleration = 1.0f;
        int deadSteps = 0, heldOffWhileGripping = 0, spinning = 0;
        float sum = 0.0f;
        constexpr int kSteps = 100;
        for (int step = 0; step < kSteps; ++step) {
            Frames(1);
            const float f = r.car->TCSMultiplayer;
            sum += f;
            // The factor of a step comes from the slip the wheels had over the step before it.
            const float slip = r.wheels[RL]->ContactForwardSlipNormalized;
            deadSteps += f < 0.05f;
            heldOffWhileGripping += slip <= 1.0f && f < 0.2f;
            spinning += slip > 1.5f;
        }
        if (tcs == 0.0f) {
            EXPECT_FLOAT_EQ(sum, kSteps);  // off: never touches the torque
            EXPECT_GT(spinning, kSteps / 2) << "the rig must be able to spin its wheels";
            speedWithout = r.car->CurrentSpeed;
            continue;
        }
        EXPECT_EQ(heldOffWhileGripping, 0) << "torque kept off after the wheels gripped again";
        EXPECT_LT(deadSteps, kSteps / 5);
        EXPECT_GT(sum / kSteps, 0.3f);
        EXPECT_LT(spinning, kSteps / 5) << "the wheels spent the launch spinning";
        EXPECT_GT(r.car->CurrentSpeed, speedWithout) << "traction control slowed the launch";
    }
}

TEST_F(CarControllerTest, SteeringRampsToFullLockAndBlockControlIgnoresEverything) {
    RigCar r = BuildCar(Airborne(false), [](RigCar& r) { r.car->Engine.EnableBoost = true; });
    r.control->horizontal = 1.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(r.car->CurrentSteerAngle, 2.0f);  // 100 deg/s at a standstill
    EXPECT_FLOAT_EQ(r.colliders[FL]->steerAngle(), 2.0f);
    EXPECT_FLOAT_EQ(r.colliders[RL]->steerAngle(), 0.0f);
    Frames(20);
    EXPECT_FLOAT_EQ(r.car->CurrentSteerAngle, r.car->Steer.MaxSteerAngle);

    r.control->acceleration = 1.0f;
    r.control->brakeReverse = 1.0f;
    r.control->handBrake = true;
    r.control->boost = true;
    r.car->BlockControl = true;
    Frames(30);
    EXPECT_FLOAT_EQ(r.car->HorizontalControl(), 0.0f);
    EXPECT_FALSE(r.car->InHandBrake());
    EXPECT_FALSE(r.car->InBoost);
    EXPECT_FLOAT_EQ(r.car->BoostAmount, r.car->Engine.BoostAmount);
    EXPECT_FLOAT_EQ(r.car->CurrentAcceleration, 0.0f);
    EXPECT_FLOAT_EQ(r.car->CurrentBrake, 0.0f);
    EXPECT_FLOAT_EQ(r.car->CurrentSteerAngle, 0.0f);  // back to centre
    r.car->BlockControl = false;
    Frames(1);
    EXPECT_TRUE(r.car->InBoost);
    EXPECT_LT(r.car->BoostAmount, r.car->Engine.BoostAmount);
}

TEST_F(CarControllerTest, ResetVehicleIdlesInNeutralAfterTheVehicleReset) {
    RigCar r = BuildCar(Airborne(false));
    for (int i = 0; i < 3; ++i) {
        r.car->NextGear();
        Frames(20);
    }
    ASSERT_EQ(r.car->CurrentGear(), 3);
    r.car->EngineRPM = 4000.0f;
    std::vector<std::string> order;
    r.car->AfterResetVehicleAction.Subscribe([&] { order.push_back("after reset"); });
    r.car->OnChangeGearAction.Subscribe([&](int g) { order.push_back("gear " + std::to_string(g)); });
    r.car->ResetVehicle();
    EXPECT_EQ(order, (std::vector<std::string>{"after reset", "gear 0"}));
    EXPECT_FLOAT_EQ(r.car->EngineRPM, r.car->MinRPM());
    EXPECT_TRUE(r.car->EngineIsOn);
    // An engine that was off stays off.
    r.car->StopEngine();
    r.car->ResetVehicle();
    EXPECT_FALSE(r.car->EngineIsOn);
}

TEST_F(CarControllerTest, StopEngineRaisesItsEvent) {
    RigCar r = BuildCar(Airborne());
    int stops = 0;
    r.car->OnStopEngineAction.Subscribe([&] { ++stops; });
    r.car->StopEngine();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(r.car->EngineIsOn);
    EXPECT_FLOAT_EQ(r.car->EngineRPM, 0.0f);
}

}  // namespace
}  // namespace curbside
