#pragma once
#include <span>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/WheelFrictionCurve.h"

namespace engine {

// The rigid body a set of wheels carries, as the tyre solver integrates it during one fixed step.
struct TyreBody {
    float inverseMass = 0.0f;  ///< 1/kg; 0 for a body that does not move
    Vector3 centerOfMass;      ///< world
    Quaternion rotation;       ///< axes of the inertia tensor
    Vector3 inverseInertia;    ///< diagonal in body axes, 1/(kg·m²)
    Vector3 velocity;          ///< m/s at the centre of mass
    Vector3 angularVelocity;   ///< rad/s

    Vector3 InverseInertiaTimes(Vector3 w) const;
    Vector3 PointVelocity(Vector3 point) const;
    void ApplyImpulse(Vector3 impulse, Vector3 point);
};

// One wheel as the tyre solver sees it during one fixed step.
struct TyreContact {
    // The wheel.
    float radius = 0.5f;       ///< m
    float inertia = 1.0f;      ///< kg·m² about the axle
    float motorTorque = 0.0f;  ///< N·m, positive drives forward
    float brakeTorque = 0.0f;  ///< N·m, ≥ 0
    float dampingRate = 0.0f;  ///< N·m·s of spin damping
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;

    // The ground contact (only read while grounded).
    bool grounded = false;
    Vector3 point;             ///< contact patch, world
    Vector3 applicationPoint;  ///< where the tyre force acts on the body, world
    Vector3 forward;           ///< rolling direction in the ground plane, unit
    Vector3 sideways;          ///< toward the wheel's right in the ground plane, unit
    Vector3 groundVelocity;    ///< velocity of the ground at the contact, m/s
    float load = 0.0f;         ///< normal load, N

    // Kept from step to step.
    float angularVelocity = 0.0f;  ///< rad/s, positive rolls forward

    // Results of the step.
    Vector3 impulse;            ///< tyre impulse on the body over the step, N·s
    float forwardSlip = 0.0f;   ///< slip ratio of the last sub-step
    float sidewaysSlip = 0.0f;  ///< slip angle of the last sub-step, rad

    // Scratch of the solver.
    float kx = 0.0f, ky = 0.0f;               ///< inverse effective mass of this wheel's share of the body
    Vector3 spinPerForward, spinPerSideways;  ///< body angular velocity change per unit impulse
};

// Integrates the wheels' spin and the tyre forces over one fixed step in sub-steps, moving a copy
// of the body's velocities with them so each sub-step sees what the previous one did. Besides the
// tyres, the body accelerates by `linearAcceleration` and `angularAcceleration` (gravity and the
// suspension forces) during the step.
//
// Every sub-step each tyre applies the force its friction curves give, but never more than the
// force that would bring its slip speed to zero within the sub-step: a tyre can stop a slide but
// never reverse it, which keeps a locked or spinning wheel stable at any step length. At crawling
// speeds the tyre also has static grip up to its peak friction, so a parked or braked car holds
// still instead of creeping. The wheels share the body in proportion to their loads (each sub-step
// sees the velocities at its start), so together they correct the body exactly once.
class TyreSolver {
public:
    static void Step(TyreBody& body, Vector3 linearAcceleration, Vector3 angularAcceleration,
                     std::span<TyreContact> wheels, float dt, int substeps);

    // One body's part of StepTogether: what Step takes for it.
    struct Job {
        TyreBody* body = nullptr;  ///< skipped when null
        Vector3 linearAcceleration, angularAcceleration;
        std::span<TyreContact> wheels;
        int substeps = 1;
    };
    // Steps several different bodies, each with exactly the result Step gives it. Neighbours in
    // the list with the same number of sub-steps go through their sub-steps side by side, a few at
    // a time: one body's sub-step is a long chain of dependent arithmetic, and the processor can
    // work on the others' chains while it waits.
    static void StepTogether(std::span<const Job> jobs, float dt);
    // Where the processor has eight-wide arithmetic, StepTogether puts two bodies in each vector;
    // off, it keeps to four-wide vectors everywhere (the results are the same bits either way; tests
    // check both). On by default.
    static void AllowWideLanes(bool allowed);
};

}  // namespace engine
