/*
 * Handles a joint's registration and decides how a changed property reaches its constraint.
 * Changes to bodies, anchors, axis or collision set dirty_ to request a rebuild, while limits and
 * springs go through SettingsChanged and act at once on the existing constraint.
 */
#include "engine/physics/Joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Joint::Joint() = default;

Joint::~Joint() {
    PhysicsWorld::Instance().Unregister(this);
}

void Joint::Awake() {
    PhysicsWorld::Instance().Register(this);
}

void Joint::OnDestroy() {
    PhysicsWorld::Instance().Unregister(this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    // Setting the same body again must not force a rebuild.
    if (body == connectedBody_)
        return;
    connectedBody_ = body;
    dirty_ = true;
}

void Joint::SetAnchor(Vector3 a) {
    anchor_ = a;
    dirty_ = true;
}

void Joint::SetConnectedAnchor(Vector3 a) {
    connectedAnchor_ = a;
    dirty_ = true;
}

void Joint::SetAutoConfigureConnectedAnchor(bool a) {
    autoConfigureConnectedAnchor_ = a;
    dirty_ = true;
}

void Joint::SetAxis(Vector3 a) {
    axis_ = a;
    dirty_ = true;
}

void Joint::SetEnableCollision(bool e) {
    if (e == enableCollision_)
        return;
    enableCollision_ = e;
    dirty_ = true;
}

void Joint::CaptureRestRotation() {
    restRotation_ = gameObject()->transform()->rotation();
    // Without a connected body the joint is tied to the world, whose rotation is identity.
    restConnectedRotation_ =
        connectedBody_ ? connectedBody_->gameObject()->transform()->rotation() : Quaternion::identity();
    hasRestRotation_ = true;
    dirty_ = true;
}

void Joint::SettingsChanged() {
    if (constraint_) {
        ApplySettings(*constraint_);
        // Wakes both bodies, since sleeping ones would not respond to the new settings.
        constraint_->getRigidBodyA().activate(true);
        constraint_->getRigidBodyB().activate(true);
    }
}

}  // namespace engine
