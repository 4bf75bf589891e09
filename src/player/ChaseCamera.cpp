#include "src/player/ChaseCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(ChaseCamera)

bool ChaseCamera::Initialize(VehicleController* vehicle) {
    if (InitializePlayer::Initialize(vehicle))
        Snap();
    return IsInitialized();
}

engine::Vector3 ChaseCamera::DesiredPosition() const {
    const engine::Transform* car = Vehicle()->transform();
    // Follow the heading on the ground plane only, so the view does not tip with the body.
    engine::Vector3 back = car->forward();
    back.y = 0.0f;
    if (back.sqrMagnitude() < 1e-4f)
        back = engine::Vector3::forward();
    back = back.normalized();
    return car->position() - back * Distance + engine::Vector3::up() * Height;
}

void ChaseCamera::Snap() {
    if (!Vehicle())
        return;
    transform()->SetPosition(DesiredPosition());
    transform()->LookAt(Vehicle()->transform()->position() + engine::Vector3::up() * LookHeight);
}

void ChaseCamera::LateUpdate() {
    if (!Vehicle())
        return;
    // Real time, so the camera keeps following while the game runs slowed down.
    const float t = engine::Mathf::Clamp01(FollowSpeed * engine::Time::unscaledDeltaTime());
    transform()->SetPosition(engine::Vector3::Lerp(transform()->position(), DesiredPosition(), t));
    transform()->LookAt(Vehicle()->transform()->position() + engine::Vector3::up() * LookHeight);
}

}  // namespace curbside
