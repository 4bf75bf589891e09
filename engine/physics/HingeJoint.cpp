/*
 * Drives a six-degree Bullet constraint as a hinge by locking everything except rotation about the
 * frame's x axis. Setters store their value and re-apply the settings to an existing constraint;
 * angle and velocity read the state back from it in degrees, or 0 while there is none.
 */
#include "engine/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

void HingeJoint::SetUseLimits(bool u) {
    useLimits_ = u;
    SettingsChanged();
}
void HingeJoint::SetLimits(JointLimits l) {
    limits_ = l;
    SettingsChanged();
}
void HingeJoint::SetUseSpring(bool u) {
    useSpring_ = u;
    SettingsChanged();
}
void HingeJoint::SetSpring(JointSpring s) {
    spring_ = s;
    SettingsChanged();
}

Vector3 HingeJoint::FrameSecondaryAxis() const {
    Vector3 a = axis().normalized();
    // The second axis must not be parallel to the hinge axis, or the frame is undefined. A hinge
    // along (0,1,0) therefore takes forward, and one along (1,0,0) takes up.
    return std::fabs(a.y) < 0.9f ? Vector3::up() : Vector3::forward();
}

void HingeJoint::ApplySettings(btGeneric6DofSpring2Constraint& c) {
    // Everything but the rotation about the frame's x axis is locked.
    c.setLinearLowerLimit(btVector3(0, 0, 0));
    c.setLinearUpperLimit(btVector3(0, 0, 0));
    if (useLimits_) {
        // Swapped limits are sorted: min 90 and max -30 give -30 to 90. The ends stay just short
        // of a half turn.
        float lo = std::fmax(-179.9f, std::fmin(limits_.min, limits_.max)) * Mathf::Deg2Rad;
        float hi = std::fmin(179.9f, std::fmax(limits_.min, limits_.max)) * Mathf::Deg2Rad;
        c.setAngularLowerLimit(btVector3(lo, 0, 0));
        c.setAngularUpperLimit(btVector3(hi, 0, 0));
    } else {
        // Only x is freed; y and z keep equal bounds of 0 and stay locked.
        c.setAngularLowerLimit(btVector3(1, 0, 0));  // lower above upper: free
        c.setAngularUpperLimit(btVector3(-1, 0, 0));
    }
    c.setBounce(3, Mathf::Clamp01(limits_.bounciness));
    if (useSpring_) {
        c.enableSpring(3, true);
        c.setStiffness(3, std::fmax(0.0f, spring_.spring));
        c.setDamping(3, std::fmax(0.0f, spring_.damper));
        c.setEquilibriumPoint(3, spring_.targetPosition * Mathf::Deg2Rad);
    } else {
        c.enableSpring(3, false);
    }
}

float HingeJoint::angle() const {
    auto* c = constraint();
    if (!c)
        return 0.0f;
    // Refreshes the cached frames and angles, which could otherwise date from the last solver
    // step.
    c->calculateTransforms();
    return c->getAngle(0) * Mathf::Rad2Deg;
}

float HingeJoint::velocity() const {
    auto* c = constraint();
    if (!c)
        return 0.0f;
    c->calculateTransforms();
    btVector3 axis = c->getAxis(0);
    // Spin of body A relative to B, so a pair turning together reads 0.
    btVector3 w = c->getRigidBodyA().getAngularVelocity() - c->getRigidBodyB().getAngularVelocity();
    return static_cast<float>(w.dot(axis)) * Mathf::Rad2Deg;
}

}  // namespace engine
