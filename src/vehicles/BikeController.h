#pragma once
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "src/vehicles/BikeConfig.h"
#include "src/vehicles/CarController.h"

namespace curbside {

class Wheel;

// A two-wheeler: the car's engine, gearbox, brakes and steering unchanged, plus what keeps it upright
// and lets the rider act on it. Each physics step, after the car's, it rolls the bike toward the lean
// its speed and line ask for, moves the centre of mass forward or back as the rider leans (wheelies
// and stoppies), turns it by the rider's input in the air, backs it up slowly in reverse and notices
// a crash; each visible frame it turns the handlebar and moves the forks. Wheels[0] is the front
// wheel, Wheels[1] the rear.
class BikeController : public CarController {
public:
    // --- designer fields (after the car's) ---
    BikeConfig Bike;
    engine::Ref<engine::Transform> Handlebar;        ///< turned by the steer angle (required)
    engine::Ref<engine::Transform> FrontFork;        ///< follows the front suspension (required)
    engine::Ref<engine::Transform> RearForkParent;   ///< swing-arm pivot; made at creation when not set
    engine::Ref<engine::Transform> RearFork;         ///< swing arm, aimed at the rear wheel (required)
    engine::Ref<engine::Transform> FrontComPosition; ///< centre of mass with the rider leaning forward
    engine::Ref<engine::Transform> RearComPosition;  ///< centre of mass with the rider leaning back

    ENGINE_FIELDS_WITH_BASE(CarController, Bike, Handlebar, FrontFork, RearForkParent, RearFork, FrontComPosition,
                            RearComPosition)

    // --- events and state ---
    engine::Event<> OnCrashAction;  ///< raised once when the bike crashes
    bool InCrash = false;           ///< crashed: controls blocked until a reset
    engine::Quaternion RearForkCreationLockRotation;
    engine::Vector3 PrevVelocity;          ///< local velocity of the previous physics step, m/s
    float AdditionalPitchAngular = 0.0f;   ///< rad/s of pitch rate added this step (air control)
    float AdditionalYawAngular = 0.0f;     ///< rad/s of yaw rate added this step (air control)

    // --- properties ---
    Wheel* FrontWheel() const;
    Wheel* RearWheel() const;
    float Lean() const { return lean_; }            ///< degrees, positive leaning left
    float TargetLean() const { return targetLean_; }  ///< degrees the lean control aims for

    // The car reset, then riding again: no crash, controls free, no remembered velocity.
    void ResetVehicle() override;

    void CheckValues(engine::FieldCheck& check) const override;
    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    void CreateRearForkParent();
    engine::Vector3 GroundNormal() const;
    void WeightShift(float pitch);
    void ReverseStep(engine::Vector3 localVelocity, float dt);

    engine::Quaternion handlebarRest_;
    engine::Vector3 frontForkRest_;
    float lean_ = 0.0f;
    float targetLean_ = 0.0f;
};

}  // namespace curbside
