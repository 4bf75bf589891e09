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

void TyreSolver::SolveWheel(const TyreBody& body, TyreContact& w, float h, float& fx, float& fy) {
    fx = fy = 0.0f;
    float inertia = std::max(w.inertia, 1e-4f);
    float brakeImpulse = std::max(w.brakeTorque, 0.0f) * h;  // angular impulse the brake can give

    // Motor, then spin damping (implicit, so any rate is stable).
    float omega = w.angularVelocity + h * w.motorTorque / inertia;
    omega /= 1.0f + h * std::max(w.dampingRate, 0.0f) / inertia;

    if (!w.grounded || w.load <= 0.0f) {
        // The brake stops a free wheel but never turns it backwards.
        float spin = inertia * omega;
        omega = std::fabs(spin) <= brakeImpulse ? 0.0f : omega - Sign(omega) * brakeImpulse / inertia;
        w.angularVelocity = omega;
        w.forwardSlip = w.sidewaysSlip = 0.0f;
        return;
    }

    Vector3 vc = body.PointVelocity(w.point) - w.groundVelocity;
    float vx = Vector3::Dot(vc, w.forward);
    float vy = Vector3::Dot(vc, w.sideways);
    float r = w.radius;

    // What the curves allow at the current slip, and the static grip at crawling speed.
    float surface = omega * r;
    w.forwardSlip = tyre::ForwardSlip(surface, vx);
    w.sidewaysSlip = tyre::SidewaysSlip(vy, vx);
    Vector2 mu = tyre::CombinedForce(w.forwardSlip, w.sidewaysSlip, w.forwardFriction, w.sidewaysFriction);
    float peakX = w.forwardFriction.PeakValue() * w.load;
    float peakY = w.sidewaysFriction.PeakValue() * w.load;
    float grip = tyre::StaticGripWeight(vx, surface, vy);
    float limitX = std::max(std::fabs(mu.x) * w.load, peakX * grip);
    float limitY = std::max(std::fabs(mu.y) * w.load, peakY * grip);

    fy = StoppingForce(-vy, h * w.ky, limitY);

    // Longitudinal: the tyre and the brake are two friction couplings in a row (ground–tyre,
    // wheel–car). First see whether the brake can hold the wheel still while the tyre stops the
    // slide; otherwise the brake slips at its full torque and the wheel turns.
    float wheelTerm = r * r / inertia;
    bool locked = false;
    if (brakeImpulse > 0.0f) {
        float f = StoppingForce(-vx, h * w.kx, limitX);
        float needed = inertia * omega - f * r * h;  // brake impulse that keeps the wheel at rest
        if (std::fabs(needed) <= brakeImpulse) {
            fx = f;
            omega = 0.0f;
            locked = true;
        } else {
            float dir = Sign(needed);
            float omegaBraked = omega - dir * brakeImpulse / inertia;
            fx = StoppingForce(omegaBraked * r - vx, h * (w.kx + wheelTerm), limitX);
            omega = omegaBraked - fx * r * h / inertia;
            if (dir * omega < 0.0f)
                omega = 0.0f;
        }
    } else {
        fx = StoppingForce(omega * r - vx, h * (w.kx + wheelTerm), limitX);
        omega -= fx * r * h / inertia;
    }

    Vector2 f = tyre::ClampToEllipse({fx, fy}, peakX, peakY);
    if (!locked && f.x != fx)
        omega += (fx - f.x) * r * h / inertia;  // the force the ground did not take stays in the wheel
    fx = f.x;
    fy = f.y;
    w.angularVelocity = omega;
}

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

    constexpr int kMaxWheels = 16;
    float fx[kMaxWheels], fy[kMaxWheels];
    for (int s = 0; s < substeps; ++s) {
        body.velocity += linearAcceleration * h;
        body.angularVelocity += angularAcceleration * h;
        size_t i = 0;
        for (auto& w : wheels) {
            float x, y;
            SolveWheel(body, w, h, x, y);
            if (i < kMaxWheels) {
                fx[i] = x, fy[i] = y;
            } else {
                // More wheels than the scratch holds: apply at once (sequentially).
                Vector3 j = (w.forward * x + w.sideways * y) * h;
                w.impulse += j;
                body.ApplyImpulse(j, w.applicationPoint);
            }
            ++i;
        }
        for (size_t k = 0; k < std::min(wheels.size(), size_t(kMaxWheels)); ++k) {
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
