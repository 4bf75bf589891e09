#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "src/effects/CarLightType.h"
#include "src/effects/LightObject.h"
#include "src/effects/TurnsStates.h"

namespace curbside {

class CarController;

// The lights of a car or trailer: headlights toggled by the player, brake lights while the car
// brakes, reversing lights while a reverse gear is in, and turn signals or the hazard warning
// blinking on request. Every switching call is repeated on AdditionalLighting (a hitched trailer's
// lights), and from there on its own additional lighting.
//
// It may sit on the vehicle's root or on any object below it (the cars carry it in their effects
// child): the lamps it drives are every active LightObject below the vehicle's root object, or below
// its own object when no vehicle is above it; the car is the CarController on its object or above.
class CarLighting : public engine::Behaviour {
public:
    float TurnsSwitchHalfRepeatTime = 0.5f;  ///< s a signal stays on, and then off, in each blink

    ENGINE_FIELDS(TurnsSwitchHalfRepeatTime)

    engine::Event<CarLightType, bool> OnSetActiveLight;  ///< each light group switched on or off

    CarController* Car() const { return car_.get(); }
    // Moves the gear subscription to the new car; the old car's reversing lights go off.
    void SetCar(CarController* car);
    CarLighting* AdditionalLighting() const { return additional_.get(); }
    void SetAdditionalLighting(CarLighting* lighting) { additional_ = lighting; }

    void SwitchMainLights();
    // Selecting the state already on switches the signals off.
    void TurnsEnable(TurnsStates state);
    void SwithOffAllLights();
    void SetActiveMainLights(bool value);
    void SetActiveBrake(bool value);
    void SetActiveReverse(bool value);
    void TurnsDisable();
    void InitSoftSwitches(const std::vector<engine::Ref<LightObject>>& lights);
    void OnChangeGear(int gear);

    bool MainLightsIsOn() const { return MainLightsIsOn_; }
    TurnsStates CurrentTurnsState() const { return CurrentTurnsState_; }
    const std::vector<engine::Ref<LightObject>>& Lights(CarLightType type) const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine DoTurnsEnable(TurnsStates state);
    void SetActiveGroup(CarLightType type, bool value);
    void TurnsEnableHere(TurnsStates state);

    std::vector<engine::Ref<LightObject>> MainLights, LeftTurnLights, RightTurnLights, BrakeLights, ReverseLights;
    engine::Ref<CarController> car_;
    engine::EventToken gearToken_ = 0;
    bool InBrake = false;
    bool MainLightsIsOn_ = false;
    engine::RoutineHandle TurnsCotoutine;
    std::vector<engine::Ref<LightObject>> ActiveTurns;
    TurnsStates CurrentTurnsState_ = TurnsStates::Off;
    engine::Ref<CarLighting> additional_;
    bool relaying_ = false;  ///< a call is passing down the chain; stops a chain that loops back
};

}  // namespace curbside
