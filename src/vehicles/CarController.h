#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "src/damage/DamageableObject.h"
#include "src/vehicles/CarAssistRules.h"
#include "src/vehicles/EngineConfig.h"
#include "src/vehicles/GearboxConfig.h"
#include "src/vehicles/ICarControl.h"
#include "src/vehicles/SteerConfig.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

class Wheel;
class TrailerController;

// The car: reads its six control values from an ICarControl each physics step and turns them into
// engine speed, wheel torque, gear changes, brake torque and steer angle. The step order is fixed:
// vehicle step, engine, transmission, brakes, steering, steering-wheel model. The formulas live in
// the Car*Rules classes; this class holds the state and walks the steps in order.
class CarController : public VehicleController {
public:
    // --- designer fields (after the vehicle's) ---
    std::int32_t TrailerConnectorMask = 0;                    ///< layers of trailer hitch triggers
    engine::Ref<engine::Transform> TrailerConnectorPosition;  ///< the car's hitch point
    float SteerWheelMaxAngle = 0.0f;            ///< degrees the steering-wheel model turns at full steer
    engine::Ref<engine::Transform> SteerWheel;  ///< the steering-wheel model

    // --- trailer hitch ---
    engine::Event<> OnConnectTrailer;  ///< raised after every hitch or unhitch
    bool CanConnectTrailer = false;    ///< a hitch trigger is being touched
    engine::Ref<TrailerController> ConnectedTrailer;
    engine::Ref<TrailerController> NearestTrailer;

    // --- control ---
    // The control source; at creation, when nothing set it, the first ICarControl on this object.
    engine::Ref<ICarControl> CarControl;
    bool BlockControl = false;  ///< ignore the control source: no pedals, steering, handbrake or boost

    // --- engine ---
    bool StartEngineAtCreation = false;  ///< the engine runs from creation
    float StartEngineDellay = 0.5f;      ///< s, length of the start routine
    EngineConfig Engine;
    engine::Ref<DamageableObject> EngineDamageableObject;  ///< the engine part; its health is EngineHealth
    engine::Event<float> OnStartEngineAction;              ///< a start attempt begins, with StartEngineDellay
    engine::Event<> OnStopEngineAction;
    bool EngineIsOn = false;
    float EngineRPM = 0.0f;   ///< rpm
    float TargetRPM = 0.0f;   ///< rpm the engine moves toward
    float EngineLoad = 0.0f;  ///< −1 … 1, signed effort (engine sound)
    engine::Event<> BackFireAction;
    bool InCutOff = false;             ///< a rev-limiter cut is running
    float CurrentAcceleration = 0.0f;  ///< the pedal that drives, times engine health
    float CurrentTurbo = 0.0f;         ///< 0 … 1 turbo pressure
    float CurrentBrake = 0.0f;         ///< 0 … 1 the pedal that brakes
    float BoostAmount = 0.0f;          ///< s of boost left; filled at creation only
    bool InBoost = false;              ///< boosting this step
    float TCSMultiplayer = 1.0f;       ///< 0 … 1 traction-control torque factor of the last engine step

    // --- steering ---
    SteerConfig Steer;
    float PrevSteerAngle = 0.0f;      ///< degrees
    float CurrentSteerAngle = 0.0f;   ///< degrees
    float WheelMaxSteerAngle = 0.0f;  ///< largest |SteerPercent| of the steering wheels
    std::vector<engine::Ref<Wheel>> SteeringWheels;
    bool ABSIsActive = false;  ///< the anti-lock released a wheel in the last brake step

    // --- gearbox ---
    GearboxConfig Gearbox;
    engine::Event<int> OnChangeGearAction;  ///< every change of CurrentGear, with the new gear

    ENGINE_FIELDS_WITH_BASE(VehicleController, TrailerConnectorMask, TrailerConnectorPosition,
                            SteerWheelMaxAngle, SteerWheel, BlockControl, StartEngineAtCreation,
                            StartEngineDellay, Engine, EngineDamageableObject, Steer, Gearbox)

    // --- properties ---
    int CurrentGear() const { return currentGear_; }  ///< −1 reverse, 0 neutral, 1 … N
    // Stores a different gear and raises OnChangeGearAction with it; the same gear does nothing.
    void SetCurrentGear(int gear);
    int CurrentGearIndex() const { return currentGear_ + 1; }  ///< index into the ratio table
    int ForwardGears() const { return static_cast<int>(allGearsRatio_.size()) - 2; }  ///< N
    float CurrentGearRatio() const;
    const std::vector<float>& AllGearsRatio() const { return allGearsRatio_; }
    const std::vector<engine::Ref<Wheel>>& DriveWheels() const { return driveWheels_; }
    bool InChangeGear() const { return changeGearTimer_ > 0.0f; }
    float CurrentMotorTorque() const;  ///< the torque factor
    float EngineHealth() const;        ///< 0 … 1; 1 without an engine part
    float MaxRPM() const { return Engine.MaxRPM; }
    float MinRPM() const { return Engine.MinRPM; }
    float MaxMotorTorquePerWheel() const { return maxMotorTorquePerWheel_; }  ///< N·m
    bool InHandBrake() const;
    float HorizontalControl() const;
    // The start routine runs. It ends with the car's object too, so a car deactivated while its
    // starter turns can start again later.
    bool IsStartingEngine() const { return IsRoutineRunning(startEngineRoutine_); }

    // --- operations ---
    void StartEngine();
    void StopEngine();
    void PlayBackfireWithProbability();
    void PlayBackfireWithProbability(float probability);
    void NextGear();
    void PrevGear();
    // The vehicle reset, then idle and neutral. Whether the engine runs does not change.
    void ResetVehicle() override;
    // Hitches the nearest trailer or unhitches the hitched one; raises OnConnectTrailer when it did
    // either.
    virtual void TryConnectDisconnectTrailer();
    // The player gets in (binding the player controller, made from its template when there is none)
    // and gets out again.
    void EnterInCar();
    void ExitFromCar();

    // --- engine callbacks ---
    void CheckValues(engine::FieldCheck& check) const override;
    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    // A trigger on a hitch layer that belongs to a rigid body.
    bool IsTrailerHitch(const engine::Collider& other) const;
    // Creation.
    void SetupTransmission();
    void SetupEngine();
    void SetupSteering();
    // Physics step.
    void EngineStep(float dt);
    void TransmissionStep(float dt);
    void AutomaticShifting();
    void BrakeStep();
    void SteeringStep(float dt);
    void SteeringWheelStep();
    float MeanDriveWheelRpm() const;
    // Mean unsmoothed normalised slip of the drive wheels over the physics step just done, as the
    // traction control reads it.
    float DriveWheelTractionSlip();
    // Engine start.
    engine::Routine StartEngineRoutine();

    int currentGear_ = 0;
    CarTcsState tcs_;
    float maxMotorTorquePerWheel_ = 0.0f;  ///< N·m
    float cutOffTimer_ = 0.0f;             ///< s left of the current rev-limiter cut
    float changeGearTimer_ = 0.0f;         ///< s left of the torque interruption after a shift
    std::vector<float> allGearsRatio_;
    std::vector<engine::Ref<Wheel>> driveWheels_;
    engine::RoutineHandle startEngineRoutine_;
    float steerWheelStartTilt_ = 0.0f;  ///< degrees, x tilt of the steering-wheel model at creation
};

}  // namespace curbside
