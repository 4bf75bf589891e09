/*
 * Adds an engine, a gearbox, steering and a trailer hitch to the base vehicle. Awake derives the
 * ratio table, the wheel lists and the torque per wheel from the designer's values, and each
 * physics step then runs engine, transmission, brakes and steering in a fixed order. Shifting up
 * and down share one timer, so a change in progress holds back the next. Starting the engine is a
 * routine spread over frames, while the hitch triggers only remember a trailer until a command
 * connects it.
 */
#include "src/vehicles/CarController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/FieldCheck.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "src/foundation/ActionExtentions.h"
#include "src/vehicles/CarEngineRules.h"
#include "src/vehicles/CarTransmissionRules.h"
#include "src/vehicles/TrailerController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CarController)

// ---- creation ----

void CarController::CheckValues(engine::FieldCheck& check) const {
    VehicleController::CheckValues(check);
    // Each of these leaves a car that loads and never moves: no torque, no rpm window, or a gear
    // train that multiplies the engine by zero.
    if (Engine.MotorTorqueFromRpmCurve.length() == 0)
        check.Fail("Engine/MotorTorqueFromRpmCurve",
                   "the engine needs a torque curve (is the \"Engine\" block missing?)");
    check.Range("Engine/MaxMotorTorque", Engine.MaxMotorTorque, 0.0, 1e5, "N·m");
    // MinRPM is checked only when this check succeeds, because MaxRPM is its upper limit and a bad
    // limit would make the second message misleading.
    if (check.Above("Engine/MaxRPM", Engine.MaxRPM, 0.0, 1e5, "rpm"))
        check.Range("Engine/MinRPM", Engine.MinRPM, 0.0, Engine.MaxRPM, "rpm (up to MaxRPM)");
    if (Gearbox.GearsRatio.empty())
        check.Fail("Gearbox/GearsRatio", "the gearbox needs at least one forward gear ratio");
    // The index goes into the field name so the message points at the bad ratio:
    // Gearbox/GearsRatio/2 is the third entry.
    for (std::size_t i = 0; i < Gearbox.GearsRatio.size(); ++i)
        check.Above(fmt::format("Gearbox/GearsRatio/{}", i).c_str(), Gearbox.GearsRatio[i], 0.0, 100.0);
    check.Above("Gearbox/MainRatio", Gearbox.MainRatio, 0.0, 100.0);
    if (Gearbox.HasRGear)
        check.Above("Gearbox/ReversGearRatio", Gearbox.ReversGearRatio, 0.0, 100.0);
}

void CarController::Awake() {
    // 1. The vehicle's own creation.
    VehicleController::Awake();
    // 2. The control source, unless someone set it already.
    if (!CarControl)
        CarControl = GetComponent<ICarControl>();
    // 3-5.
    SetupTransmission();
    // Must come after SetupTransmission, which collects the drive wheels that the torque is
    // divided among: 400 N·m over two of them is 200 N·m each.
    SetupEngine();
    SetupSteering();
}

void CarController::SetupTransmission() {
    allGearsRatio_ = CarTransmissionRules::BuildRatioTable(Gearbox);
    // Emptied first so that a second setup would not list a wheel twice and halve the torque
    // share.
    driveWheels_.clear();
    for (const engine::Ref<Wheel>& wheel : Wheels)
        if (wheel && wheel->DriveWheel)
            driveWheels_.push_back(wheel);
}

void CarController::SetupEngine() {
    // A car without drive wheels gets no torque rather than an infinite one.
    maxMotorTorquePerWheel_ =
        driveWheels_.empty() ? 0.0f : Engine.MaxMotorTorque / static_cast<float>(driveWheels_.size());
    BoostAmount = Engine.BoostAmount;
    // This path skips the start routine: the engine runs at once, with no start event, no delay
    // and no chance of failing through damage.
    if (StartEngineAtCreation) {
        EngineIsOn = true;
        EngineRPM = MinRPM();
    }
}

void CarController::SetupSteering() {
    SteeringWheels.clear();
    WheelMaxSteerAngle = 0.0f;
    for (const engine::Ref<Wheel>& wheel : Wheels) {
        if (wheel && wheel->IsSteeringWheel()) {
            SteeringWheels.push_back(wheel);
            // The size counts, not the sign, so wheels that steer the opposite way are included: 1
            // and -0.3 give 1.
            WheelMaxSteerAngle = std::max(WheelMaxSteerAngle, std::abs(wheel->SteerPercent));
        }
    }
    if (SteerWheel)
        steerWheelStartTilt_ = SteerWheel->localEulerAngles().x;
}

// ---- physics step ----

void CarController::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime();
    // The base step runs before the car's own steps, and a derived class such as the bike adds its
    // work after all of them.
    VehicleController::FixedUpdate();
    EngineStep(dt);
    TransmissionStep(dt);
    BrakeStep();
    SteeringStep(dt);
    SteeringWheelStep();
}

// ---- properties ----

void CarController::SetCurrentGear(int gear) {
    // Asking for the gear already engaged raises no event. On a real change the field is set
    // first, so listeners run with the new gear in place.
    if (gear == currentGear_)
        return;
    currentGear_ = gear;
    ActionExtentions::SafeInvoke(OnChangeGearAction, gear);
}

float CarController::CurrentGearRatio() const {
    const int index = CurrentGearIndex();
    // An index outside the table gives a ratio of 0 instead of reading past its end.
    if (index < 0 || index >= static_cast<int>(allGearsRatio_.size()))
        return 0.0f;
    return allGearsRatio_[static_cast<std::size_t>(index)];
}

float CarController::CurrentMotorTorque() const {
    return CarEngineRules::TorqueFactor(Engine, EngineRPM, CurrentTurbo, InBoost, TCSMultiplayer, Steer.TCS,
                                        CurrentSpeed);
}

float CarController::EngineHealth() const {
    return EngineDamageableObject ? EngineDamageableObject->HealthPercent() : 1.0f;
}

bool CarController::InHandBrake() const {
    // Blocked controls count as a released handbrake, even while the driver holds it.
    return CarControl && CarControl->HandBrake() && !BlockControl;
}

float CarController::HorizontalControl() const {
    if (!CarControl || BlockControl)
        return 0.0f;
    return CarControl->Horizontal();
}

// ---- operations ----

void CarController::StartEngine() {
    // A call while the starter is turning is ignored, so it neither restarts the delay nor raises
    // the start event again.
    if (IsStartingEngine())
        return;
    // An inactive car cannot run routines; it simply does not start.
    startEngineRoutine_ = StartRoutine(StartEngineRoutine());
}

engine::Routine CarController::StartEngineRoutine() {
    // 1.
    ActionExtentions::SafeInvoke(OnStartEngineAction, StartEngineDellay);
    float timer = 0.0f;
    EngineRPM = 0.0f;
    // 2. The starter spins the engine up to idle over the delay.
    while (timer < StartEngineDellay) {
        // Waits a frame before adding its time, so the speed climbs frame by frame. With a delay
        // of zero the loop is skipped and the engine goes straight to idle speed.
        co_await engine::NextFrame{};
        timer += engine::Time::deltaTime();
        EngineRPM = CarEngineRules::StartRpm(timer, StartEngineDellay, MinRPM());
    }
    // 3. A damaged engine may fail to catch.
    EngineRPM = MinRPM();
    // Health is the chance of starting: at 0.7 about seven tries in ten succeed. A car without a
    // damageable engine always starts.
    EngineIsOn =
        !EngineDamageableObject || EngineDamageableObject->HealthPercent() >= engine::Random::value();
    startEngineRoutine_ = {};
}

void CarController::StopEngine() {
    EngineIsOn = false;
    EngineRPM = 0.0f;
    ActionExtentions::SafeInvoke(OnStopEngineAction);
}

void CarController::PlayBackfireWithProbability() {
    PlayBackfireWithProbability(Engine.ProbabilityBackfire);
}

void CarController::PlayBackfireWithProbability(float probability) {
    if (CarEngineRules::BackfireFires(probability, engine::Random::value()))
        ActionExtentions::SafeInvoke(BackFireAction);
}

void CarController::NextGear() {
    // The timer refuses a shift until the last one is over, and the top gear has nothing above it.
    // From reverse (-1) this goes to 0, then to 1.
    if (changeGearTimer_ > 0.0f || currentGear_ == ForwardGears())
        return;
    SetCurrentGear(currentGear_ + 1);
    changeGearTimer_ = Gearbox.ChangeUpGearTime;
    PlayBackfireWithProbability();
}

void CarController::PrevGear() {
    // Gear 0 still steps down to -1; only below 0 is there nothing further.
    if (changeGearTimer_ > 0.0f || currentGear_ < 0)
        return;
    SetCurrentGear(currentGear_ - 1);
    changeGearTimer_ = Gearbox.ChangeDownGearTime;
}

void CarController::ResetVehicle() {
    VehicleController::ResetVehicle();
    EngineRPM = MinRPM();
    SetCurrentGear(0);
    tcs_ = {};  // the wheels start again from rest
    // CurrentMotorTorque reads this factor, so it must return to 1 together with the state above,
    // or the last cut would still hold back the torque.
    TCSMultiplayer = 1.0f;
}

void CarController::TryConnectDisconnectTrailer() {
    TrailerController* connected = ConnectedTrailer.get();
    TrailerController* nearest = NearestTrailer.get();
    // 1.
    if (!connected && !nearest)
        return;
    // One command serves both ways: a hitched trailer is released, otherwise the nearest one is
    // hitched. The event below follows either change, but not a call with no trailer at all.
    if (connected) {
        // 2. NearestTrailer stays, so the next command hitches the same trailer again.
        connected->ConnectVehicle(nullptr);
        ConnectedTrailer = nullptr;
    } else {
        // 3.
        ConnectedTrailer = nearest;
        nearest->ConnectVehicle(this);
    }
    // 4.
    ActionExtentions::SafeInvoke(OnConnectTrailer);
}

bool CarController::IsTrailerHitch(const engine::Collider& other) const {
    const auto mask = static_cast<std::uint32_t>(TrailerConnectorMask);
    // Bit n of the mask admits layer n: a mask of 256 admits only layer 8. The attached body is
    // required because OnTriggerEnter takes the trailer from it without another check.
    return ((mask >> other.gameObject()->layer()) & 1u) != 0 && other.attachedRigidbody();
}

void CarController::OnTriggerEnter(engine::Collider& other) {
    VehicleController::OnTriggerEnter(other);
    if (!IsTrailerHitch(other))
        return;
    CanConnectTrailer = true;
    NearestTrailer = other.attachedRigidbody()->GetComponent<TrailerController>();
}

void CarController::OnTriggerExit(engine::Collider& other) {
    VehicleController::OnTriggerExit(other);
    // While hitched the car drives away from the trigger it backed onto; that must not forget the
    // trailer it tows.
    if (ConnectedTrailer || !IsTrailerHitch(other))
        return;
    NearestTrailer = nullptr;
    CanConnectTrailer = false;
}

}  // namespace curbside
