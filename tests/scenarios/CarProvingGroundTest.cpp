// Each shipped car on the proving ground, driven by plain control values one physics step per frame:
// the automatic gearbox, ABS braking, brake-to-reverse, the handbrake turn and blocked controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarScriptedControl.h"
#include "src/vehicles/Wheel.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside {
namespace {

constexpr float kDt = 0.02f;
constexpr float kG = 9.81f;

// Worst body slip (degrees) holding a throttle and a steer for 8 s from a speed reached at full
// throttle in a straight line.
struct CornerRun {
    float worstSlip = 0.0f;      ///< degrees of body slip, while faster than 2 m/s
    float worstRearSlip = 0.0f;  ///< degrees the rear axle slides sideways, while faster than 2 m/s
    float endSpeed = 0.0f;       ///< m/s
};

class CarProvingGroundTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        engine_ = testsupport::StartHeadlessEngine(kDt);
        engine::SceneLoader::Install();
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/cars/" + GetParam(), errors);
        ASSERT_TRUE(t) << errors.ToString();
        engine::GameObject* go = engine::Instantiate(*t, {0, 0.05f, 0}, engine::Quaternion::identity());
        ASSERT_NE(go, nullptr);
        car = go->GetComponent<CarController>();
        ASSERT_NE(car, nullptr);
        control = go->AddComponent<CarScriptedControl>();
        car->CarControl = control;
        rb = car->RB.get();
        Frames(50);  // settle on the springs
    }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }
    void Frames(int n) { engine_->RunFrames(n); }

    float Radius() const { return car->DriveWheels().front()->Radius(); }
    // Road speed at an engine speed in a gear, m/s.
    float SpeedAt(float rpm, int gear) const {
        const float ratio = std::abs(car->AllGearsRatio()[static_cast<std::size_t>(gear + 1)]);
        return rpm / ratio * 2.0f * engine::Mathf::PI * Radius() / 60.0f;
    }
    float Heading() const {
        const engine::Vector3 f = car->transform()->forward();
        return std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
    }
    // Full throttle until the car is at `speed` (m/s); false when it never gets there.
    bool AccelerateTo(float speed, float maxSeconds = 40.0f) {
        control->Values = {};
        control->Values.acceleration = 1.0f;
        for (int i = 0; i < static_cast<int>(maxSeconds / kDt); ++i) {
            Frames(1);
            if (car->CurrentSpeed >= speed)
                return true;
        }
        return false;
    }

    // Full brake from 100 km/h; the distance travelled until the car stands, m. `v` is the speed the
    // brake came on at; `absWorked` tells whether the anti-lock released a wheel on the way.
    float BrakeDistanceFrom100(float& v, bool& absWorked) {
        if (!AccelerateTo(100.0f / 3.6f)) {
            ADD_FAILURE() << "never reached 100 km/h";
            return 0.0f;
        }
        v = car->CurrentSpeed;
        const engine::Vector3 start = car->transform()->position();
        control->Values = {};
        control->Values.brakeReverse = 1.0f;
        absWorked = false;
        for (int steps = 0; car->CurrentSpeed > 0.3f && steps < 1000 && car->CurrentGear() >= 0; ++steps) {
            Frames(1);
            absWorked |= car->ABSIsActive;
        }
        return (car->transform()->position() - start).magnitude();
    }

    CornerRun Corner(float kmh, float throttle, float steer) {
        CornerRun run;
        if (!AccelerateTo(kmh / 3.6f)) {
            ADD_FAILURE() << "never reached " << kmh << " km/h";
            return run;
        }
        control->Values = {};
        control->Values.acceleration = throttle;
        control->Values.horizontal = steer;
        for (int i = 0; i < 400; ++i) {  // 8 s
            Frames(1);
            if (car->CurrentSpeed > 2.0f) {
                run.worstSlip = std::max(run.worstSlip, std::abs(car->VelocityAngle));
                run.worstRearSlip = std::max(run.worstRearSlip, std::abs(RearAxleSlip()));
            }
        }
        run.endSpeed = car->CurrentSpeed;
        return run;
    }

    // Angle between the rear axle's velocity and the car's heading, degrees. Unlike the body slip it
    // stays near zero on a tight low-speed turn, where the geometry alone swings the body's velocity
    // away from its nose, and grows only when the tail really slides.
    float RearAxleSlip() const {
        engine::Vector3 axle;
        int n = 0;
        for (const auto& w : car->Wheels)
            if (w && !w->IsSteeringWheel()) {
                axle += w->transform()->position();
                ++n;
            }
        if (n == 0)
            return 0.0f;
        const engine::Vector3 v =
            car->transform()->InverseTransformDirection(rb->GetPointVelocity(axle / static_cast<float>(n)));
        return std::atan2(v.x, v.z) * engine::Mathf::Rad2Deg;
    }

    // Seconds of full throttle from rest to 100 km/h; 99 when the car never gets there in 30 s.
    float LaunchTime() {
        control->Values = {};
        control->Values.acceleration = 1.0f;
        for (int i = 1; i <= 1500; ++i) {
            Frames(1);
            if (car->CurrentSpeed >= 100.0f / 3.6f)
                return static_cast<float>(i) * kDt;
        }
        return 99.0f;
    }

    std::unique_ptr<engine::Engine> engine_;
    CarController* car = nullptr;
    CarScriptedControl* control = nullptr;
    engine::Rigidbody* rb = nullptr;
};

TEST_P(CarProvingGroundTest, FullThrottleShiftsUpThroughEveryGearWithinWhatGearingAllows) {
    std::vector<int> gears;
    car->OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    const int N = car->ForwardGears();
    const float topSpeed = SpeedAt(car->MaxRPM(), N);
    control->Values.acceleration = 1.0f;
    float fastest = 0.0f;
    int stepsInTop = 0;
    for (int i = 0; i < 3500 && stepsInTop < 50; ++i) {
        Frames(1);
        fastest = std::max(fastest, car->CurrentSpeed);
        ASSERT_LE(car->CurrentSpeed, topSpeed) << "step " << i;
        // Within a gear the wheels never turn faster than the engine allows (plus the hold-back slack).
        const int g = car->CurrentGear();
        if (g >= 1 && !car->InChangeGear()) {
            ASSERT_LE(car->CurrentSpeed, SpeedAt(car->MaxRPM() + 400.0f, g) * 1.02f)
                << "gear " << g << " step " << i;
        }
        if (g == N)
            ++stepsInTop;
    }
    std::vector<int> expected;
    for (int g = 1; g <= N; ++g) expected.push_back(g);
    EXPECT_EQ(gears, expected) << "fastest " << fastest * 3.6f << " km/h";
    EXPECT_LT(std::abs(car->transform()->position().x), 10.0f) << "kept to the straight";
}

// The anti-lock keeps the tyres near their grip peak: the stop stays within 1.3 times the distance
// the peak grip allows, and shorter than with the wheels left to lock.
TEST_P(CarProvingGroundTest, AbsStopFrom100KmhWithinTheGripDistance) {
    const float mu = car->DriveWheels().front()->WheelCollider()->forwardFriction().PeakValue();
    const engine::Vector3 start = car->transform()->position();
    const engine::Quaternion heading = car->transform()->rotation();
    float v = 0.0f;
    bool absWorked = false;
    const float withAbs = BrakeDistanceFrom100(v, absWorked);
    const float ideal = v * v / (2.0f * mu * kG);
    EXPECT_LE(withAbs, 1.3f * ideal) << "from " << v * 3.6f << " km/h; ideal " << ideal << " m";
    EXPECT_GT(withAbs, 0.8f * ideal) << "stopped harder than the tyres allow";
    EXPECT_TRUE(absWorked);

    // The same stop with the wheels left to lock, from the same spot.
    rb->SetPosition(start);
    rb->SetRotation(heading);
    rb->SetVelocity(engine::Vector3::zero());
    rb->SetAngularVelocity(engine::Vector3::zero());
    control->Values = {};
    Frames(50);
    car->Steer.ABS = 0.0f;
    bool released = false;
    const float locked = BrakeDistanceFrom100(v, released);
    EXPECT_FALSE(released);
    EXPECT_LT(withAbs, locked);
}

TEST_P(CarProvingGroundTest, HoldingOnlyBrakeReverseBacksUp) {
    const float z0 = car->transform()->position().z;
    control->Values.brakeReverse = 1.0f;
    Frames(2);
    EXPECT_EQ(car->CurrentGear(), -1);
    Frames(150);
    EXPECT_LT(car->transform()->position().z, z0 - 2.0f);
    EXPECT_EQ(car->VehicleDirection(), -1);
    // The accelerator brakes in reverse.
    control->Values = {};
    control->Values.acceleration = 1.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(car->CurrentBrake, 1.0f);
}

TEST_P(CarProvingGroundTest, HandbrakeTurnAt15MsYawsMoreThanAQuarterTurnIn2s) {
    ASSERT_TRUE(AccelerateTo(15.0f));
    control->Values = {};
    control->Values.handBrake = true;
    control->Values.horizontal = 1.0f;
    float previous = Heading(), turned = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        const float h = Heading();
        turned += engine::Mathf::DeltaAngle(previous, h);
        previous = h;
    }
    EXPECT_GT(turned, 90.0f);
}

// A casual driver's corner: part throttle and half or full lock at town speeds, on dry asphalt, and
// the same corner with the foot lifted off the accelerator. No car may spin on it: under part
// throttle every car holds it within a few degrees of body slip; on the lift the speed falls away
// and the turn tightens, so there the rear axle must not slide.
TEST_P(CarProvingGroundTest, PartThrottleCornersAtTownSpeedsHoldTheirLine) {
    struct Case {
        float kmh, throttle, steer;
    };
    std::vector<Case> cases;
    for (float kmh : {30.0f, 57.0f, 80.0f})
        for (float throttle : {0.3f, 0.5f, 0.0f})
            for (float steer : {0.5f, 1.0f}) cases.push_back({kmh, throttle, steer});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kmh << " km/h, throttle " << c.throttle << ", steer " << c.steer);
        TearDown();
        SetUp();
        const CornerRun run = Corner(c.kmh, c.throttle, c.steer);
        std::printf("[corner] %-12s %3.0f km/h throttle %.1f steer %.1f: body slip %5.1f deg, rear axle %5.1f deg, "
                    "%5.1f km/h after 8 s\n",
                    GetParam().c_str(), c.kmh, c.throttle, c.steer, run.worstSlip, run.worstRearSlip,
                    run.endSpeed * 3.6f);
        if (c.throttle > 0.0f) {
            EXPECT_LT(run.worstSlip, 12.0f);
        }
        EXPECT_LT(run.worstRearSlip, 12.0f);  // past the tyres' grip peak (8°) by half
    }
}

// Full throttle on full lock may slide a powerful car, but no car spins round on it.
TEST_P(CarProvingGroundTest, FullThrottleOnFullLockSlidesWithoutSpinning) {
    for (float kmh : {30.0f, 57.0f}) {
        SCOPED_TRACE(::testing::Message() << kmh << " km/h");
        TearDown();
        SetUp();
        const CornerRun run = Corner(kmh, 1.0f, 1.0f);
        std::printf("[corner] %-12s %3.0f km/h throttle 1.0 steer 1.0: body slip %5.1f deg, rear axle %5.1f deg, "
                    "%5.1f km/h after 8 s\n",
                    GetParam().c_str(), kmh, run.worstSlip, run.worstRearSlip, run.endSpeed * 3.6f);
        EXPECT_LT(run.worstSlip, 60.0f);
    }
}

// Full throttle from rest: each car reaches 100 km/h within what its power and tyres allow, and the
// windows do not overlap, so the sports coupe is the quickest of them.
TEST_P(CarProvingGroundTest, LaunchTo100KmhWithinItsClass) {
    struct Case {
        const char* car;
        float fastest, slowest;  ///< s to 100 km/h
    };
    const Case cases[] = {{"Hatchback", 8.0f, 16.0f}, {"SportsCoupe", 3.5f, 6.5f}, {"HeavyAWD", 6.5f, 10.0f}};
    const float t = LaunchTime();
    std::printf("[launch] %-12s 0-100 km/h %.2f s\n", GetParam().c_str(), t);
    bool known = false;
    for (const Case& c : cases) {
        if (GetParam() != c.car)
            continue;
        known = true;
        EXPECT_GT(t, c.fastest) << "quicker than its tyres and power allow";
        EXPECT_LT(t, c.slowest);
    }
    EXPECT_TRUE(known) << "no launch window for " << GetParam();
}

TEST_P(CarProvingGroundTest, BlockedControlIgnoresThePedals) {
    car->BlockControl = true;
    control->Values.acceleration = 1.0f;
    control->Values.boost = true;
    const engine::Vector3 p0 = car->transform()->position();
    Frames(150);
    EXPECT_LT((car->transform()->position() - p0).magnitude(), 0.1f);
    EXPECT_EQ(car->CurrentGear(), 0);
    EXPECT_FALSE(car->InBoost);
    // Moving: a blocked car gets no torque and coasts down.
    car->BlockControl = false;
    ASSERT_TRUE(AccelerateTo(12.0f));
    car->BlockControl = true;
    Frames(5);
    const float v = car->CurrentSpeed;
    Frames(100);
    EXPECT_LT(car->CurrentSpeed, v);
    for (const auto& w : car->DriveWheels()) EXPECT_FLOAT_EQ(w->WheelCollider()->motorTorque(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cars, CarProvingGroundTest,
                         ::testing::Values("Hatchback", "SportsCoupe", "HeavyAWD"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace curbside
