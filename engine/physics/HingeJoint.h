#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// One rotational freedom about `axis`; optional angle limits with bounciness and a spring toward
// a target angle.
class HingeJoint : public Joint {
public:
    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool u);
    JointLimits limits() const { return limits_; }
    void SetLimits(JointLimits l);
    bool useSpring() const { return useSpring_; }
    void SetUseSpring(bool u);
    JointSpring spring() const { return spring_; }
    void SetSpring(JointSpring s);

    // Current hinge angle (degrees) and angular speed about the axis (degrees per second).
    float angle() const;
    float velocity() const;

protected:
    void ApplySettings(btGeneric6DofSpring2Constraint& c) override;
    Vector3 FrameSecondaryAxis() const override;

private:
    bool useLimits_ = false;
    JointLimits limits_;
    bool useSpring_ = false;
    JointSpring spring_;
};

}  // namespace engine
