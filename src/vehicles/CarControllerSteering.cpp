// The car's brake step, steering step and steering-wheel model.
#include <cmath>

#include "src/vehicles/CarAssistRules.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarSteeringRules.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

void CarController::BrakeStep() {
    // 1.
    ABSIsActive = false;
    // Left by its driver with the engine off, a car stays where it was parked instead of rolling away.
    if (!CarControl && !EngineIsOn) {
        for (const engine::Ref<Wheel>& wheel : Wheels)
            if (wheel)
                wheel->SetHandBrake(true);
        return;
    }
    switch (CarAssistRules::SelectBrakeMode(InHandBrake(), CurrentAcceleration, CurrentBrake, CurrentSpeed,
                                            Steer.ABS)) {
        case CarBrakeMode::HandBrake:
            // 2. Only the handbrake wheels, the foot brake waits.
            for (const engine::Ref<Wheel>& wheel : Wheels)
                if (wheel)
                    wheel->SetHandBrake(true);
            break;
        case CarBrakeMode::BothPedals:
            // 3. The driven wheels spin while the other axle holds.
            for (const engine::Ref<Wheel>& wheel : Wheels)
                if (wheel)
                    wheel->SetBrakeTorque(wheel->DriveWheel ? 0.0f : CurrentBrake);
            break;
        case CarBrakeMode::AntiLock: {
            // 4. Release the wheels past the slip threshold. A braked wheel goes from grip to locked
            // within a step or two, so the decision is taken on the slip of the physics step just
            // done, not on the reading the wheel's own step would leave for the next one.
            const float threshold = CarAssistRules::AbsThreshold(Steer.ABS);
            for (const engine::Ref<Wheel>& wheel : Wheels) {
                if (!wheel || !wheel->enabled())
                    continue;
                wheel->UpdateContact();
                if (wheel->ForwardSlipNormalized > threshold) {
                    wheel->ReleaseBrakeForAntiLock();
                    ABSIsActive = true;
                } else {
                    wheel->SetBrakeTorque(CurrentBrake);
                }
            }
            break;
        }
        case CarBrakeMode::FootBrake:
            // 5.
            for (const engine::Ref<Wheel>& wheel : Wheels)
                if (wheel)
                    wheel->SetBrakeTorque(CurrentBrake);
            break;
    }
}

void CarController::SteeringStep(float dt) {
    const float VA = VelocityAngle;
    const float h = HorizontalControl();
    // 1.
    const bool driftHelp = CarSteeringRules::DriftHelpOn(Steer, VA, CurrentSpeed, currentGear_);
    // 2.
    const float omega = RB ? RB->angularVelocity().y : 0.0f;
    // 3.
    float base = 0.0f;
    if (driftHelp) {
        bool steeringWheelGrounded = false;
        for (const engine::Ref<Wheel>& wheel : SteeringWheels)
            steeringWheelGrounded |= wheel && wheel->IsGrounded();
        if (steeringWheelGrounded && RB) {
            CarYawInput in;
            in.horizontal = h;
            in.velocityAngle = VA;
            in.currentSpeed = CurrentSpeed;
            in.yawRate = omega;
            in.inHandBrake = InHandBrake();
            in.wheelCount = 0;
            for (const engine::Ref<Wheel>& wheel : Wheels) {
                if (!wheel)
                    continue;
                ++in.wheelCount;
                in.groundedWheels += wheel->IsGrounded() ? 1 : 0;
            }
            in.dt = dt;
            const engine::Vector3 av = RB->angularVelocity();
            RB->SetAngularVelocity({av.x, CarSteeringRules::AngularHelpYaw(Steer, in), av.z});
        }
        base = CarSteeringRules::DriftHelpBase(Steer, VA);
    } else if (CurrentSpeed < Steer.MinSpeedForHelp && CurrentAcceleration > 0.0f && CurrentBrake > 0.0f &&
               RB) {
        // Both pedals at a crawl: the car spins on the spot.
        const engine::Vector3 av = RB->angularVelocity();
        RB->SetAngularVelocity({av.x, CarSteeringRules::LowSpeedSpinYaw(Steer, omega, h, dt), av.z});
    }

    // 4-10.
    CarSteerInput in;
    in.driftHelp = driftHelp;
    in.base = base;
    in.velocityAngle = VA;
    in.prevVelocityAngle = PrevVelocityAngle;
    in.vehicleDirection = VehicleDirection();
    in.currentSpeed = CurrentSpeed;
    in.horizontal = h;
    in.dt = dt;
    const CarSteerAngles angles =
        CarSteeringRules::SteerAngleStep(Steer, in, {PrevSteerAngle, CurrentSteerAngle});
    PrevSteerAngle = angles.prev;
    CurrentSteerAngle = angles.current;

    // 11.
    for (const engine::Ref<Wheel>& wheel : SteeringWheels)
        if (wheel)
            wheel->SetSteerAngle(CurrentSteerAngle);
}

void CarController::SteeringWheelStep() {
    if (!SteerWheel)
        return;
    SteerWheel->SetLocalRotation(CarSteeringRules::SteeringWheelRotation(
        steerWheelStartTilt_, CurrentSteerAngle, Steer.MaxSteerAngle, SteerWheelMaxAngle));
}

}  // namespace curbside
