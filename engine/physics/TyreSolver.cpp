#include "engine/physics/TyreSolver.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Vector2.h"
#include "engine/physics/TyreModel.h"

namespace engine {

Vector3 TyreBody::InverseInertiaTimes(Vector3 w) const {
    Vector3 local = Quaternion::Inverse(rotation) * w;
    return rotation * Vector3::Scale(inverseInertia, local);
}

Vector3 TyreBody::PointVelocity(Vector3 point) const {
    return velocity + Vector3::Cross(angularVelocity, point - centerOfMass);
}

void TyreBody::ApplyImpulse(Vector3 impulse, Vector3 point) {
    velocity += impulse * inverseMass;
    angularVelocity += InverseInertiaTimes(Vector3::Cross(point - centerOfMass, impulse));
}

namespace {

// Inverse effective mass: velocity change at `velocityPoint` along `d` per unit impulse along `d`
// at `impulsePoint`.
float InverseEffectiveMass(const TyreBody& body, Vector3 d, Vector3 impulsePoint, Vector3 velocityPoint) {
    Vector3 ra = impulsePoint - body.centerOfMass;
    Vector3 rc = velocityPoint - body.centerOfMass;
    Vector3 dw = body.InverseInertiaTimes(Vector3::Cross(ra, d));
    return std::max(Vector3::Dot(d, d * body.inverseMass + Vector3::Cross(dw, rc)), 0.0f);
}

// The force that takes `speed` to zero in one sub-step when `hk` = sub-step × inverse effective
// mass, limited to ±limit.
float StoppingForce(float speed, float hk, float limit) {
    if (hk > 1e-12f)
        return std::clamp(speed / hk, -limit, limit);
    return speed > 0.0f ? limit : (speed < 0.0f ? -limit : 0.0f);
}

float Sign(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

}  // namespace

namespace {

// What one wheel keeps through every sub-step of a fixed step: its inputs, its curves' peaks and
// its share of the body do not change inside the step, so they are worked out once (with the same
// arithmetic the sub-step would do, so nothing changes but the time).
struct WheelStepTerms {
    float inertia = 1.0f;         // kg·m², never below 1e-4
    float brakeImpulse = 0.0f;    // N·m·s the brake can give in one sub-step
    float brakeSpin = 0.0f;       // brakeImpulse / inertia
    float motorSpin = 0.0f;       // spin the motor adds in one sub-step
    float dampingDivisor = 1.0f;  // implicit spin damping
    float wheelTerm = 0.0f;       // r² / inertia
    float hkx = 0.0f, hky = 0.0f, hkxWheel = 0.0f;  // sub-step × inverse effective masses
    float peakX = 0.0f, peakY = 0.0f;               // N
    float forwardScale = 1.0f, sidewaysScale = 1.0f;  // the curves' extremum slips, kept off 0
    Vector3 arm;                  // contact point relative to the centre of mass
    bool loaded = false;          // grounded with a load
};

WheelStepTerms TermsOf(const TyreBody& body, const TyreContact& w, float h) {
    WheelStepTerms t;
    t.inertia = std::max(w.inertia, 1e-4f);
    t.brakeImpulse = std::max(w.brakeTorque, 0.0f) * h;
    t.brakeSpin = t.brakeImpulse / t.inertia;
    t.motorSpin = h * w.motorTorque / t.inertia;
    t.dampingDivisor = 1.0f + h * std::max(w.dampingRate, 0.0f) / t.inertia;
    t.loaded = w.grounded && w.load > 0.0f;
    if (!t.loaded)
        return t;
    const float r = w.radius;
    t.wheelTerm = r * r / t.inertia;
    t.hkx = h * w.kx;
    t.hky = h * w.ky;
    t.hkxWheel = h * (w.kx + t.wheelTerm);
    t.peakX = w.forwardFriction.PeakValue() * w.load;
    t.peakY = w.sidewaysFriction.PeakValue() * w.load;
    t.forwardScale = std::max(w.forwardFriction.extremumSlip, 1e-6f);
    t.sidewaysScale = std::max(w.sidewaysFriction.extremumSlip, 1e-6f);
    t.arm = w.point - body.centerOfMass;
    return t;
}

// One wheel for one sub-step: updates its spin and slips and returns its tyre force in (forward,
// sideways) components, N.
inline void SolveWheel(const TyreBody& body, TyreContact& w, const WheelStepTerms& t, float h, float& fx,
                       float& fy) {
    fx = fy = 0.0f;
    const float inertia = t.inertia;
    const float brakeImpulse = t.brakeImpulse;

    // Motor, then spin damping (implicit, so any rate is stable).
    float omega = w.angularVelocity + t.motorSpin;
    omega /= t.dampingDivisor;

    if (!t.loaded) {
        // The brake stops a free wheel but never turns it backwards.
        float spin = inertia * omega;
        omega = std::fabs(spin) <= brakeImpulse ? 0.0f : omega - Sign(omega) * t.brakeSpin;
        w.angularVelocity = omega;
        w.forwardSlip = w.sidewaysSlip = 0.0f;
        return;
    }

    const Vector3 vc = body.velocity + Vector3::Cross(body.angularVelocity, t.arm) - w.groundVelocity;
    const float vx = Vector3::Dot(vc, w.forward);
    const float vy = Vector3::Dot(vc, w.sideways);
    const float r = w.radius;

    // What the curves allow at the current slip, and the static grip at crawling speed.
    const float surface = omega * r;
    const float reference = std::max(std::fabs(vx), tyre::kLowSpeed);
    w.forwardSlip = (surface - vx) / reference;
    w.sidewaysSlip = std::atan2(vy, reference);
    const Vector2 mu = tyre::CombinedForceScaled(w.forwardSlip, w.sidewaysSlip, w.forwardFriction,
                                                 w.sidewaysFriction, t.forwardScale, t.sidewaysScale);
    const float grip = tyre::StaticGripWeight(vx, surface, vy);
    const float limitX = std::max(std::fabs(mu.x) * w.load, t.peakX * grip);
    const float limitY = std::max(std::fabs(mu.y) * w.load, t.peakY * grip);

    fy = StoppingForce(-vy, t.hky, limitY);

    // Longitudinal: the tyre and the brake are two friction couplings in a row (ground–tyre,
    // wheel–car). First see whether the brake can hold the wheel still while the tyre stops the
    // slide; otherwise the brake slips at its full torque and the wheel turns.
    bool locked = false;
    if (brakeImpulse > 0.0f) {
        float f = StoppingForce(-vx, t.hkx, limitX);
        float needed = inertia * omega - f * r * h;  // brake impulse that keeps the wheel at rest
        if (std::fabs(needed) <= brakeImpulse) {
            fx = f;
            omega = 0.0f;
            locked = true;
        } else {
            float dir = Sign(needed);
            float omegaBraked = omega - dir * t.brakeSpin;
            fx = StoppingForce(omegaBraked * r - vx, t.hkxWheel, limitX);
            omega = omegaBraked - fx * r * h / inertia;
            if (dir * omega < 0.0f)
                omega = 0.0f;
        }
    } else {
        fx = StoppingForce(omega * r - vx, t.hkxWheel, limitX);
        omega -= fx * r * h / inertia;
    }

    Vector2 f = tyre::ClampToEllipse({fx, fy}, t.peakX, t.peakY);
    if (!locked && f.x != fx)
        omega += (fx - f.x) * r * h / inertia;  // the force the ground did not take stays in the wheel
    fx = f.x;
    fy = f.y;
    w.angularVelocity = omega;
}

}  // namespace

void TyreSolver::Step(TyreBody& body, Vector3 linearAcceleration, Vector3 angularAcceleration,
                      std::span<TyreContact> wheels, float dt, int substeps) {
    substeps = std::max(substeps, 1);
    float h = dt / float(substeps);

    // Each grounded wheel corrects its share of the body, in proportion to its load, so that all of
    // them together correct it once per sub-step.
    float totalLoad = 0.0f;
    for (auto& w : wheels) {
        w.impulse = Vector3::zero();
        if (w.grounded && w.load > 0.0f)
            totalLoad += w.load;
    }
    for (auto& w : wheels) {
        if (!w.grounded || w.load <= 0.0f || totalLoad <= 0.0f) {
            w.kx = w.ky = 0.0f;
            continue;
        }
        w.spinPerForward =
            body.InverseInertiaTimes(Vector3::Cross(w.applicationPoint - body.centerOfMass, w.forward));
        w.spinPerSideways =
            body.InverseInertiaTimes(Vector3::Cross(w.applicationPoint - body.centerOfMass, w.sideways));
        float share = w.load / totalLoad;
        w.kx = InverseEffectiveMass(body, w.forward, w.applicationPoint, w.point) / share;
        w.ky = InverseEffectiveMass(body, w.sideways, w.applicationPoint, w.point) / share;
    }

    constexpr size_t kMaxWheels = 16;
    const size_t held = std::min(wheels.size(), kMaxWheels);
    WheelStepTerms terms[kMaxWheels];
    for (size_t k = 0; k < held; ++k) terms[k] = TermsOf(body, wheels[k], h);
    float fx[kMaxWheels], fy[kMaxWheels];
    for (int s = 0; s < substeps; ++s) {
        body.velocity += linearAcceleration * h;
        body.angularVelocity += angularAcceleration * h;
        for (size_t k = 0; k < held; ++k) SolveWheel(body, wheels[k], terms[k], h, fx[k], fy[k]);
        // More wheels than the scratch holds: those apply at once (sequentially).
        for (size_t k = held; k < wheels.size(); ++k) {
            auto& w = wheels[k];
            float x, y;
            SolveWheel(body, w, TermsOf(body, w, h), h, x, y);
            Vector3 j = (w.forward * x + w.sideways * y) * h;
            w.impulse += j;
            body.ApplyImpulse(j, w.applicationPoint);
        }
        for (size_t k = 0; k < held; ++k) {
            auto& w = wheels[k];
            if (fx[k] == 0.0f && fy[k] == 0.0f)
                continue;
            // The body's response to this wheel's impulse was worked out once for the step.
            float jx = fx[k] * h, jy = fy[k] * h;
            Vector3 j = w.forward * jx + w.sideways * jy;
            w.impulse += j;
            body.velocity += j * body.inverseMass;
            body.angularVelocity += w.spinPerForward * jx + w.spinPerSideways * jy;
        }
    }
}

}  // namespace engine
