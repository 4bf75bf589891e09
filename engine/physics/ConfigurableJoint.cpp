/*
 * Translates six per-axis motions and their limits into the settings of a Bullet six-degree
 * constraint. The setters store a value and go through SettingsChanged, which re-runs
 * ApplySettings on a constraint that already exists; only the secondary axis asks for a rebuild.
 * ApplySettings fills lower and upper bounds for each axis, where equal bounds lock it and a lower
 * bound above the upper frees it, then hands them over together.
 */
#include "engine/physics/ConfigurableJoint.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

namespace {
// Solver step the soft limits are tuned for (the game's fixed step).
constexpr float kStep = 0.02f;
}  // namespace

void ConfigurableJoint::SetSecondaryAxis(Vector3 a) {
    secondaryAxis_ = a;
    // This axis shapes the joint frame itself, which ApplySettings does not touch, so the
    // constraint has to be rebuilt.
    MarkDirty();
}
void ConfigurableJoint::SetMotion(int i, ConfigurableJointMotion m) {
    // Index 0 to 2 are the linear x, y, z motions and 3 to 5 the angular ones; callers must stay
    // in that range.
    motion_[i] = m;
    SettingsChanged();
}
void ConfigurableJoint::SetLinearLimit(SoftJointLimit l) {
    linearLimit_ = l;
    SettingsChanged();
}
void ConfigurableJoint::SetLinearLimitSpring(SoftJointLimitSpring s) {
    linearLimitSpring_ = s;
    SettingsChanged();
}
void ConfigurableJoint::SetLowAngularXLimit(SoftJointLimit l) {
    lowAngularXLimit_ = l;
    SettingsChanged();
}
void ConfigurableJoint::SetHighAngularXLimit(SoftJointLimit l) {
    highAngularXLimit_ = l;
    SettingsChanged();
}
void ConfigurableJoint::SetAngularYLimit(SoftJointLimit l) {
    angularYLimit_ = l;
    SettingsChanged();
}
void ConfigurableJoint::SetAngularZLimit(SoftJointLimit l) {
    angularZLimit_ = l;
    SettingsChanged();
}

void ConfigurableJoint::ApplySettings(btGeneric6DofSpring2Constraint& c) {
    btVector3 linLo, linHi, angLo, angHi;
    // The sign of the limit is dropped, so -2 and 2 both allow 2 m either way. A limit of 0 leaves
    // equal bounds, which holds the axis like a locked one.
    const float L = std::fabs(linearLimit_.limit);
    for (int i = 0; i < 3; ++i) {
        switch (motion_[i]) {
            case ConfigurableJointMotion::Locked:
                linLo[i] = linHi[i] = 0;
                break;
            case ConfigurableJointMotion::Limited:
                linLo[i] = -L;
                linHi[i] = L;
                break;
            case ConfigurableJointMotion::Free:
                linLo[i] = 1;  // lower above upper: free
                linHi[i] = -1;
                break;
        }
        c.setBounce(i, Mathf::Clamp01(linearLimit_.bounciness));
        // A soft limit pulls back like a spring-damper instead of stopping dead.
        if (motion_[i] == ConfigurableJointMotion::Limited && linearLimitSpring_.spring > 0.0f) {
            // The share of the error corrected per step is hk / (hk + damper). Spring 100 and
            // damper 2 give 2 / 4 = 0.5; with no damper the ratio is 1 and is capped at 0.9. The
            // spring is above zero here, so the division is never by zero.
            float hk = kStep * linearLimitSpring_.spring;
            float denom = hk + std::fmax(0.0f, linearLimitSpring_.damper);
            c.setParam(BT_CONSTRAINT_STOP_ERP, Mathf::Clamp(hk / denom, 0.0f, 0.9f), i);
            c.setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, i);
        } else {
            // Written even for hard limits, because the same constraint may still carry the values
            // of an earlier soft one.
            c.setParam(BT_CONSTRAINT_STOP_ERP, 0.2f, i);
            c.setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, i);
        }
    }
    // Angular x has its own low/high limits; y and z are symmetric. Bullet's middle axis (y) cannot
    // turn past a quarter turn.
    auto angular = [&](int i, ConfigurableJointMotion m, float lo, float hi, float maxDeg) {
        switch (m) {
            case ConfigurableJointMotion::Locked:
                angLo[i] = angHi[i] = 0;
                break;
            case ConfigurableJointMotion::Limited:
                // Bounds given in the wrong order are sorted before clamping: 30 and -200 with a
                // maxDeg of 179.9 become -179.9 and 30, then radians.
                angLo[i] = Mathf::Clamp(std::fmin(lo, hi), -maxDeg, maxDeg) * Mathf::Deg2Rad;
                angHi[i] = Mathf::Clamp(std::fmax(lo, hi), -maxDeg, maxDeg) * Mathf::Deg2Rad;
                break;
            case ConfigurableJointMotion::Free:
                angLo[i] = 1;
                angHi[i] = -1;
                break;
        }
    };
    angular(0, motion_[3], lowAngularXLimit_.limit, highAngularXLimit_.limit, 179.9f);
    angular(1, motion_[4], -std::fabs(angularYLimit_.limit), std::fabs(angularYLimit_.limit), 89.0f);
    angular(2, motion_[5], -std::fabs(angularZLimit_.limit), std::fabs(angularZLimit_.limit), 179.9f);
    // Both x limits share one bounce value, so the larger wins: 0.2 and 0.5 give 0.5.
    c.setBounce(3, Mathf::Clamp01(std::fmax(lowAngularXLimit_.bounciness, highAngularXLimit_.bounciness)));
    c.setBounce(4, Mathf::Clamp01(angularYLimit_.bounciness));
    c.setBounce(5, Mathf::Clamp01(angularZLimit_.bounciness));
    c.setLinearLowerLimit(linLo);
    c.setLinearUpperLimit(linHi);
    c.setAngularLowerLimit(angLo);
    c.setAngularUpperLimit(angHi);
}

}  // namespace engine
