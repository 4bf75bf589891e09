#include "src/player/SteerWheelUI.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/PointerEventData.h"
#include "src/player/CarControllerInput.h"
#include "src/player/InputHelper.h"
#include "src/player/MobileControlRules.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(SteerWheelUI)

CarController* SteerWheelUI::Car() const {
    CarControllerInput* in = userInput_.get();
    return in ? in->Car() : nullptr;
}

void SteerWheelUI::Init(CarControllerInput* userInput) {
    userInput_ = userInput;
}

engine::Vector2 SteerWheelUI::Centre() const {
    const engine::Vector3 p = transform()->position();  // an overlay canvas: world space is screen pixels
    return {p.x, p.y};
}

void SteerWheelUI::OnPointerDown(engine::PointerEventData& eventData) {
    wheelIsPressed_ = true;
    prevTouchPos_ = Centre() - eventData.position;
}

void SteerWheelUI::OnPointerUp(engine::PointerEventData&) {
    wheelIsPressed_ = false;
}

void SteerWheelUI::OnDisable() {
    wheelIsPressed_ = false;
}

void SteerWheelUI::Update() {
    // 1. The drift the wheel follows while the car rolls forward.
    CarController* car = Car();
    const float va = car ? car->VelocityAngle / 90.0f : 0.0f;
    const bool follow = car && car->VehicleDirection() >= 0 && car->CurrentSpeed > 1.0f;

    if (wheelIsPressed_) {
        // 2. The wheel turns with the finger around its centre.
        const engine::Vector2 c = Centre();
        const engine::Vector2 v = c - InputHelper::GetNearestTouchPosition(c);
        const float delta = MobileControlRules::WheelTurnDelta(prevTouchPos_, v);
        currentSteerAngle_ =
            engine::Mathf::Clamp(currentSteerAngle_ + delta, -MaxSteerWheelAngle, MaxSteerWheelAngle);
        prevTouchPos_ = v;
    } else {
        // 3. Released: back to rest at a steady speed.
        const float rest = MobileControlRules::WheelRestAngle(va, follow, MaxSteerWheelAngle);
        currentSteerAngle_ = engine::Mathf::MoveTowards(currentSteerAngle_, rest,
                                                        engine::Time::deltaTime() * SteerWheelToDefaultSpeed);
    }
    // 4. The image turns about the screen's depth axis.
    transform()->SetLocalRotation(engine::Quaternion::AngleAxis(currentSteerAngle_, engine::Vector3::forward()));
    // 5. What the wheel asks of the car.
    horizontalControl_ = MobileControlRules::WheelHorizontal(va, follow, currentSteerAngle_, MaxSteerWheelAngle);
}

}  // namespace curbside
