#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventInterfaces.h"

namespace curbside {

class CarController;
class CarControllerInput;

// The on-screen steering wheel: a finger on the wheel turns it by its own rotation around the wheel's
// centre; let go, the wheel springs back — to straight, or to the car's drift angle while the car
// rolls forward, so a released wheel shows the slide and still asks for no steering.
class SteerWheelUI : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    float MaxSteerWheelAngle = 180.0f;        ///< degrees of wheel rotation for full lock
    float SteerWheelToDefaultSpeed = 360.0f;  ///< degrees/s at which a released wheel returns

    ENGINE_FIELDS(MaxSteerWheelAngle, SteerWheelToDefaultSpeed)

    // Steering asked for, −1 (left) … +1 (right).
    float HorizontalControl() const { return horizontalControl_; }
    CarControllerInput* UserInput() const { return userInput_.get(); }
    // The input component's car, or null.
    CarController* Car() const;
    // Wheel rotation in degrees; positive turns the image counter-clockwise and steers left.
    float CurrentSteerAngle() const { return currentSteerAngle_; }
    bool WheelIsPressed() const { return wheelIsPressed_; }

    void Init(CarControllerInput* userInput);

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void Update() override;
    // A hidden wheel is not held: the finger's lift may never reach it.
    void OnDisable() override;

private:
    engine::Vector2 Centre() const;

    float horizontalControl_ = 0.0f;
    engine::Ref<CarControllerInput> userInput_;
    float currentSteerAngle_ = 0.0f;
    bool wheelIsPressed_ = false;
    engine::Vector2 prevTouchPos_;  ///< wheel centre minus the holding finger, last frame (pixels)
};

}  // namespace curbside
