#include "src/vehicles/BikeWheel.h"

#include <cmath>

#include "engine/core/Time.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(BikeWheel)

namespace {
constexpr float kSpinDegreesPerRpmSecond = 6.28f;
}  // namespace

void BikeWheel::LateUpdate() {
    engine::WheelCollider* collider = WheelCollider();
    if (!collider || !Vehicle || !Vehicle->VehicleIsVisible())
        return;
    collider->GetWorldPose(Position, Rotation);
    // Kept within one turn: the model looks the same and the angle never grows past float precision.
    CurrentRotateAngle =
        std::fmod(CurrentRotateAngle + RPM() * engine::Time::deltaTime() * kSpinDegreesPerRpmSecond, 360.0f);
    if (WheelView)
        WheelView->SetLocalRotation(engine::Quaternion::AngleAxis(CurrentRotateAngle, engine::Vector3::right()));
}

void BikeWheel::MoveObject(engine::Vector3 damageVelocity) {
    Wheel::MoveObject(damageVelocity);
    if (WheelView)
        WheelView->SetLocalPosition(WheelView->localPosition() + damageVelocity);
}

}  // namespace curbside
