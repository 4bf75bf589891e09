/*
 * Turns the transform, field of view and viewport rectangle into matrices, and converts between
 * world and screen points. pixelRect feeds aspect, which feeds the projection; these are computed
 * on each call, so a new screen size or quality level shows at once. Enabling adds the camera to
 * RenderRegistry's list, which main() searches.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

Camera::~Camera() {
    RenderRegistry::Remove(RenderRegistry::cameras(), registrySlot);
}

void Camera::SetFieldOfView(float degrees) {
    fieldOfView_ = Mathf::Clamp(degrees, 1.0f, 179.0f);
}

// Clamps the edges, not the size: x 0.5 with width 1 on a 1280-pixel screen ends at 1, giving 640
// pixels.
Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float x0 = Mathf::Clamp01(rect_.x), y0 = Mathf::Clamp01(rect_.y);
    const float x1 = Mathf::Clamp01(rect_.xMax()), y1 = Mathf::Clamp01(rect_.yMax());
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

float Camera::effectiveFarClip() const {
    const float cap = QualitySettings::drawDistance();
    // A cap of 0 or less means no cap. The outer max keeps the far plane beyond the near one even
    // when the cap is smaller.
    return std::max(near_ + 0.01f, cap > 0 ? std::min(far_, cap) : far_);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    return Matrix4x4::View(t->position(), t->rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView_, aspect(), near_, effectiveFarClip());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector3 ndc = projectionMatrix().MultiplyPoint(v);
    const Rect r = pixelRect();
    // Maps -1..1 onto the viewport, so 0.5 across 1280 pixels lands at 960. z is the view-space
    // depth, which ScreenToWorldPoint takes back.
    return {r.x + (ndc.x * 0.5f + 0.5f) * r.width, r.y + (ndc.y * 0.5f + 0.5f) * r.height, v.z};
}

void Camera::ScreenPointToRay(Vector3 screen, Vector3& origin, Vector3& direction) const {
    const Rect r = pixelRect();
    const float nx = r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0;
    const float ny = r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0;
    // Half the view's height at distance 1, which is why local has z = 1. An empty viewport gives
    // the centre ray.
    const float ty = std::tan(fieldOfView_ * 0.5f * Mathf::Deg2Rad);
    const Vector3 local(nx * ty * aspect(), ny * ty, 1.0f);
    origin = transform()->position();
    direction = transform()->TransformDirection(local).normalized();
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 o, d;
    ScreenPointToRay(screen, o, d);
    // z is a distance along the view axis, not along the ray.
    const float along = Vector3::Dot(d, transform()->forward());
    // A ray 60 degrees off the axis has along = 0.5, so depth 10 needs 20 units along it.
    return o + d * (along > 1e-6f ? screen.z / along : screen.z);
}

Camera* Camera::main() {
    Camera* best = nullptr;
    // The lowest instance id wins, so the result does not depend on the order of the list.
    for (Camera* c : RenderRegistry::cameras())
        if (c->CompareTag("MainCamera") && (!best || c->GetInstanceID() < best->GetInstanceID()))
            best = c;
    return best;
}

int Camera::allCamerasCount() {
    return static_cast<int>(RenderRegistry::cameras().size());
}

void Camera::OnEnable() {
    RenderRegistry::Add<Camera>(RenderRegistry::cameras(), this, registrySlot);
}
void Camera::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::cameras(), registrySlot);
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::Camera)
