/*
 * Sorts the lamps below a vehicle into groups once at start, then switches them a group at a time.
 * Braking is polled each frame, reversing follows the car's gear event, and main lights and turn
 * signals wait for calls. Steady groups pass through SetActiveGroup, which switches the lamps,
 * raises OnSetActiveLight and hands the call on to the additional lighting. Turn signals take
 * their own path, where a routine blinks the lamps in ActiveTurns until TurnsDisable stops it.
 */
#include "src/effects/CarLighting.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "src/effects/LightingRules.h"
#include "src/foundation/ActionExtentions.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CarLighting)

void CarLighting::Start() {
    // 1. The lamps, by group, in hierarchy order.
    engine::GameObject* root = gameObject();
    if (auto* vehicle = GetComponentInParent<VehicleController>())
        root = vehicle->gameObject();
    for (LightObject* lamp : root->GetComponentsInChildren<LightObject>()) {
        switch (lamp->CarLightType) {
            case CarLightType::Main: MainLights.emplace_back(lamp); break;
            case CarLightType::Brake: BrakeLights.emplace_back(lamp); break;
            case CarLightType::TurnLeft: LeftTurnLights.emplace_back(lamp); break;
            case CarLightType::TurnRight: RightTurnLights.emplace_back(lamp); break;
            case CarLightType::Reverse: ReverseLights.emplace_back(lamp); break;
        }
    }
    // 2. The car.
    SetCar(GetComponentInParent<CarController>());
    // 3. Soft switching.
    InitSoftSwitches(MainLights);
    InitSoftSwitches(ReverseLights);
    InitSoftSwitches(BrakeLights);
    InitSoftSwitches(LeftTurnLights);
    InitSoftSwitches(RightTurnLights);
}

// The old car's subscription goes first, or its gear changes would still switch these lamps. A
// null car just detaches: Update then reads no brake and switches the brake lights off if they
// were on.
void CarLighting::SetCar(CarController* car) {
    if (CarController* previous = car_.get()) {
        previous->OnChangeGearAction.Unsubscribe(gearToken_);
        gearToken_ = 0;
        SetActiveReverse(false);
    }
    car_ = car;
    if (car)
        gearToken_ = car->OnChangeGearAction.Subscribe([this](int gear) { OnChangeGear(gear); }, this);
}

void CarLighting::OnDestroy() {
    if (CarController* car = car_.get())
        car->OnChangeGearAction.Unsubscribe(gearToken_);
    gearToken_ = 0;
}

void CarLighting::Update() {
    const bool brake = car_ && car_->CurrentBrake > 0.0f;
    // Acting on the change alone spares lamps and listeners a call per frame: CurrentBrake going
    // 0, 0.3, 0.8, 0 gives one call with true and one with false.
    if (brake != InBrake) {
        InBrake = brake;
        SetActiveBrake(brake);
    }
}

void CarLighting::OnChangeGear(int gear) {
    SetActiveReverse(gear < 0);
}

const std::vector<engine::Ref<LightObject>>& CarLighting::Lights(CarLightType type) const {
    switch (type) {
        case CarLightType::Brake: return BrakeLights;
        case CarLightType::TurnLeft: return LeftTurnLights;
        case CarLightType::TurnRight: return RightTurnLights;
        case CarLightType::Reverse: return ReverseLights;
        case CarLightType::Main: break;
    }
    return MainLights;
}

void CarLighting::SetActiveGroup(CarLightType type, bool value) {
    // A loop of lightings ends here: with A handing to B and B back to A, A is still relaying when
    // the call returns to it, so its lamps are switched once.
    if (relaying_)
        return;
    for (const engine::Ref<LightObject>& lamp : Lights(type))
        if (lamp)
            lamp->Switch(value, false);
    ActionExtentions::SafeInvoke(OnSetActiveLight, type, value);
    if (CarLighting* next = additional_.get()) {
        relaying_ = true;
        next->SetActiveGroup(type, value);
        relaying_ = false;
    }
}

void CarLighting::SetActiveMainLights(bool value) {
    SetActiveGroup(CarLightType::Main, value);
}

void CarLighting::SetActiveBrake(bool value) {
    SetActiveGroup(CarLightType::Brake, value);
}

void CarLighting::SetActiveReverse(bool value) {
    SetActiveGroup(CarLightType::Reverse, value);
}

void CarLighting::SwitchMainLights() {
    // Without main lamps of its own this lighting keeps its flag and passes nothing on, so the
    // additional lighting is not switched either.
    if (MainLights.empty())
        return;
    MainLightsIsOn_ = !MainLightsIsOn_;
    SetActiveMainLights(MainLightsIsOn_);
}

void CarLighting::SwithOffAllLights() {
    SetActiveMainLights(false);
    SetActiveBrake(false);
    SetActiveReverse(false);
    TurnsEnable(TurnsStates::Off);
}

// Stops the blinking and darkens the lamps it was using, which may have been caught in their lit
// half. CurrentTurnsState_ and the additional lighting are left to TurnsEnableHere and
// TurnsEnable.
void CarLighting::TurnsDisable() {
    StopRoutine(TurnsCotoutine);
    TurnsCotoutine = {};
    for (const engine::Ref<LightObject>& lamp : ActiveTurns)
        if (lamp)
            lamp->Switch(false, false);
}

void CarLighting::TurnsEnable(TurnsStates state) {
    if (relaying_)
        return;
    TurnsEnableHere(state);
    if (CarLighting* next = additional_.get()) {
        relaying_ = true;
        next->TurnsEnable(state);
        relaying_ = false;
    }
}

void CarLighting::TurnsEnableHere(TurnsStates state) {
    // Runs while ActiveTurns still lists the old lamps; a new routine overwrites that list.
    TurnsDisable();
    if (CurrentTurnsState_ == state) {
        if (state != TurnsStates::Off)
            ActionExtentions::SafeInvoke(OnSetActiveLight, LightingRules::TurnTypeOf(state), false);
        CurrentTurnsState_ = TurnsStates::Off;
        return;
    }
    CurrentTurnsState_ = state;
    // An inactive object still records the state but starts no routine, so nothing blinks and no
    // event is raised.
    if (gameObject()->activeInHierarchy())
        TurnsCotoutine = StartRoutine(DoTurnsEnable(state));
}

engine::Routine CarLighting::DoTurnsEnable(TurnsStates state) {
    switch (state) {
        case TurnsStates::Alarm:
            ActiveTurns = LeftTurnLights;
            ActiveTurns.insert(ActiveTurns.end(), RightTurnLights.begin(), RightTurnLights.end());
            break;
        case TurnsStates::Right: ActiveTurns = RightTurnLights; break;
        case TurnsStates::Left: ActiveTurns = LeftTurnLights; break;
        case TurnsStates::Off: ActiveTurns.clear(); break;
    }
    if (state != TurnsStates::Off)
        ActionExtentions::SafeInvoke(OnSetActiveLight, LightingRules::TurnTypeOf(state), true);
    // The loop has no exit of its own; TurnsDisable ends it. At 0.5 s per half a full blink lasts
    // 1 s, and a changed half time counts from the next wait.
    for (;;) {
        for (const engine::Ref<LightObject>& lamp : ActiveTurns)
            if (lamp)
                lamp->Switch(true, false);
        co_await engine::WaitForSeconds{TurnsSwitchHalfRepeatTime};
        for (const engine::Ref<LightObject>& lamp : ActiveTurns)
            if (lamp)
                lamp->Switch(false, false);
        co_await engine::WaitForSeconds{TurnsSwitchHalfRepeatTime};
    }
}

void CarLighting::InitSoftSwitches(const std::vector<engine::Ref<LightObject>>& lights) {
    for (const engine::Ref<LightObject>& lamp : lights)
        if (lamp)
            lamp->TryInitSoftSwitch();
}

}  // namespace curbside
