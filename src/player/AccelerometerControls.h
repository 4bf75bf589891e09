#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "src/player/BaseControls.h"
#include "src/player/ButtonCustom.h"

namespace curbside {

class CarController;

// Tilt steering: the phone's roll steers, with pedals, handbrake and boost on screen. While the car
// slides forward the drift angle is added, so holding the phone level steers against the slide.
class AccelerometerControls : public BaseControls {
public:
    float DeadZone = 5.0f;                   ///< degrees of tilt ignored around level
    float MaxAngle = 45.0f;                  ///< degrees of tilt past the dead zone for full steering
    float AccelerometerLerpSpeed = 500.0f;   ///< 1/s smoothing rate of the steering value
    engine::Ref<ButtonCustom> AccelerationBtn;
    engine::Ref<ButtonCustom> BrakeReverseBtn;
    engine::Ref<ButtonCustom> HandBrakeBtn;
    engine::Ref<ButtonCustom> BoostBtn;

    ENGINE_FIELDS(DeadZone, MaxAngle, AccelerometerLerpSpeed, AccelerationBtn, BrakeReverseBtn, HandBrakeBtn,
                  BoostBtn)

    // The input component's car, or null.
    CarController* Car() const;
    // The smoothed steering value last written, −1 … +1.
    float HorizontalAxis() const { return horizontalAxis_; }

    void Init(CarControllerInput* userInput) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float horizontalAxis_ = 0.0f;
};

}  // namespace curbside
