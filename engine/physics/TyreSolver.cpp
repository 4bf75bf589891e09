#include "engine/physics/TyreSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/physics/TyreLanes.h"
#include "engine/physics/TyreModel.h"

// The eight-lane packs below are always inlined into the one function built for eight-wide
// arithmetic, never passed between functions, so the note on their calling convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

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
// sideways) components, N. The wheels past a body's first sixteen take this; the first sixteen go
// through SolveLanes below, which does the same arithmetic four wheels at a time.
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
    w.sidewaysSlip = tyre::SlipAngle(vy, reference);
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

namespace {

// Four wheels side by side. Within a sub-step every wheel sees the body as the sub-step found it,
// so a car's wheels are independent there and are solved four at a time: each lane does exactly
// the arithmetic SolveWheel does for its wheel (both sides of every branch, then the one its wheel
// takes is kept), so the results agree with it bit for bit. Several bodies' four wheels go through
// the same code at once as groups of a pack (see lanes::Pack), each group on its own.
using lanes::Abs, lanes::Any, lanes::Clamp, lanes::Max, lanes::Select, lanes::Sign, lanes::Splat, lanes::Sqrt;
using lanes::F4, lanes::F8, lanes::M4, lanes::MaskPack, lanes::Pack;

template <int N, class V>
ENGINE_LANES_INLINE Pack<N, V> StoppingForces(const Pack<N, V>& speed, const Pack<N, V>& hk, const Pack<N, V>& limit) {
    Pack<N, V> held = Clamp(speed / hk, -limit, limit);
    Pack<N, V> full = Select(speed > 0.0f, limit, Select(speed < 0.0f, -limit, 0.0f));
    return Select(hk > 1e-12f, held, full);
}

inline F4 To4(Vector3 v) {
    return F4{v.x, v.y, v.z, 0.0f};
}

template <int N, class V>
struct CurvesOf {
    Pack<N, V> extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness;
    // Worked out once a step from the above: the peak slip kept off 0, the falling segment's width
    // and height.
    Pack<N, V> peakSlip, fallWidth, fallHeight;
    void Prepare() {
        peakSlip = Max(extremumSlip, 1e-6f);
        fallWidth = asymptoteSlip - peakSlip;
        fallHeight = asymptoteValue - extremumValue;
    }
};

// WheelFrictionCurve::Evaluate per lane; a segment no `live` lane is on is left out.
template <int N, class V>
ENGINE_LANES_INLINE Pack<N, V> Evaluate(const CurvesOf<N, V>& c, const Pack<N, V>& slip, const MaskPack<N, V>& live) {
    Pack<N, V> s = Abs(slip);
    const Pack<N, V>& es = c.peakSlip;
    const MaskPack<N, V> rises = s < es, falls = ~rises & (s < c.asymptoteSlip);
    Pack<N, V> value = c.asymptoteValue;
    if (Any(falls & live)) {
        Pack<N, V> t2 = (s - es) / c.fallWidth;
        Pack<N, V> falling = c.extremumValue + c.fallHeight * t2 * t2 * (3.0f - 2.0f * t2);
        value = Select(falls, falling, value);
    }
    if (Any(rises & live)) {
        Pack<N, V> t1 = s / es;
        Pack<N, V> rising = c.extremumValue * t1 * (2.0f - t1);
        value = Select(rises, rising, value);
    }
    value *= c.stiffness;
    return Select(slip < 0.0f, -value, value);
}

// Four wheels' step terms and state, one lane each, for each of N bodies (one group each). Lanes
// past a body's last wheel stay idle (unloaded, no torque) and are never read back. With eight-lane
// vectors each holds two bodies (quarters 0 and 1).
template <int N, class V>
struct LanesOf {
    int count = 0;  // wheels, in a body's own lanes
    Pack<N, V> inertia, brakeImpulse, brakeSpin, motorSpin, dampingDivisor, wheelTerm;
    Pack<N, V> radius, load, hkx, hky, hkxWheel, peakX, peakY, forwardScale, sidewaysScale;
    Pack<N, V> armX, armY, armZ, groundX, groundY, groundZ;
    Pack<N, V> forwardX, forwardY, forwardZ, sidewaysX, sidewaysY, sidewaysZ;
    CurvesOf<N, V> forwardCurve, sidewaysCurve;
    MaskPack<N, V> loaded, braking;
    bool anyBraking = false;
    Pack<N, V> omega, forwardSlip, sidewaysSlip;  // state and results of the last sub-step
};
using Lanes = LanesOf<1, F4>;

// Every per-lane field of LanesOf, for moving one body's group between packs.
#define ENGINE_TYRE_LANE_FIELDS(X)                                                                   \
    X(inertia) X(brakeImpulse) X(brakeSpin) X(motorSpin) X(dampingDivisor) X(wheelTerm) X(radius)    \
    X(load) X(hkx) X(hky) X(hkxWheel) X(peakX) X(peakY) X(forwardScale) X(sidewaysScale) X(armX)     \
    X(armY) X(armZ) X(groundX) X(groundY) X(groundZ) X(forwardX) X(forwardY) X(forwardZ)             \
    X(sidewaysX) X(sidewaysY) X(sidewaysZ) X(forwardCurve.extremumSlip)                              \
    X(forwardCurve.extremumValue) X(forwardCurve.asymptoteSlip) X(forwardCurve.asymptoteValue)       \
    X(forwardCurve.stiffness) X(forwardCurve.peakSlip) X(forwardCurve.fallWidth)                     \
    X(forwardCurve.fallHeight) X(sidewaysCurve.extremumSlip) X(sidewaysCurve.extremumValue)          \
    X(sidewaysCurve.asymptoteSlip) X(sidewaysCurve.asymptoteValue) X(sidewaysCurve.stiffness)        \
    X(sidewaysCurve.peakSlip) X(sidewaysCurve.fallWidth) X(sidewaysCurve.fallHeight) X(loaded)       \
    X(braking) X(omega) X(forwardSlip) X(sidewaysSlip)

// One body's lanes into slot `b` of a pack: quarter b % K of vector b / K, K bodies a vector.
template <int N, class V>
void PutBody(LanesOf<N, V>& pack, int b, const Lanes& l) {
    constexpr int K = lanes::LaneTraits<V>::kQuarters;
#define ENGINE_TYRE_PUT(f) lanes::SetQuarter(pack.f.g[b / K], b % K, l.f.g[0]);
    ENGINE_TYRE_LANE_FIELDS(ENGINE_TYRE_PUT)
#undef ENGINE_TYRE_PUT
    pack.anyBraking = pack.anyBraking || l.anyBraking;
}

// The state a sub-step changes, from slot `b` of a pack back to the body's own lanes.
template <int N, class V>
void TakeState(const LanesOf<N, V>& pack, int b, Lanes& l) {
    constexpr int K = lanes::LaneTraits<V>::kQuarters;
    l.omega.g[0] = lanes::Quarter(pack.omega.g[b / K], b % K);
    l.forwardSlip.g[0] = lanes::Quarter(pack.forwardSlip.g[b / K], b % K);
    l.sidewaysSlip.g[0] = lanes::Quarter(pack.sidewaysSlip.g[b / K], b % K);
}

void Load(Lanes& l, std::span<TyreContact> wheels, const WheelStepTerms* terms) {
    l = Lanes{};
    const int count = l.count = static_cast<int>(wheels.size());
    l.inertia = l.dampingDivisor = l.radius = l.forwardScale = l.sidewaysScale = Pack<1>(1.0f);
    for (int i = 0; i < count; ++i) {
        const TyreContact& w = wheels[static_cast<size_t>(i)];
        const WheelStepTerms& t = terms[i];
        l.inertia.g[0][i] = t.inertia;
        l.brakeImpulse.g[0][i] = t.brakeImpulse;
        l.brakeSpin.g[0][i] = t.brakeSpin;
        l.motorSpin.g[0][i] = t.motorSpin;
        l.dampingDivisor.g[0][i] = t.dampingDivisor;
        l.wheelTerm.g[0][i] = t.wheelTerm;
        l.radius.g[0][i] = w.radius;
        l.load.g[0][i] = w.load;
        l.hkx.g[0][i] = t.hkx;
        l.hky.g[0][i] = t.hky;
        l.hkxWheel.g[0][i] = t.hkxWheel;
        l.peakX.g[0][i] = t.peakX;
        l.peakY.g[0][i] = t.peakY;
        l.forwardScale.g[0][i] = t.forwardScale;
        l.sidewaysScale.g[0][i] = t.sidewaysScale;
        l.armX.g[0][i] = t.arm.x, l.armY.g[0][i] = t.arm.y, l.armZ.g[0][i] = t.arm.z;
        l.groundX.g[0][i] = w.groundVelocity.x, l.groundY.g[0][i] = w.groundVelocity.y;
        l.groundZ.g[0][i] = w.groundVelocity.z;
        l.forwardX.g[0][i] = w.forward.x, l.forwardY.g[0][i] = w.forward.y, l.forwardZ.g[0][i] = w.forward.z;
        l.sidewaysX.g[0][i] = w.sideways.x, l.sidewaysY.g[0][i] = w.sideways.y;
        l.sidewaysZ.g[0][i] = w.sideways.z;
        const WheelFrictionCurve& f = w.forwardFriction;
        const WheelFrictionCurve& s = w.sidewaysFriction;
        CurvesOf<1, F4>& fc = l.forwardCurve;
        CurvesOf<1, F4>& sc = l.sidewaysCurve;
        fc.extremumSlip.g[0][i] = f.extremumSlip, fc.extremumValue.g[0][i] = f.extremumValue;
        fc.asymptoteSlip.g[0][i] = f.asymptoteSlip, fc.asymptoteValue.g[0][i] = f.asymptoteValue;
        fc.stiffness.g[0][i] = f.stiffness;
        sc.extremumSlip.g[0][i] = s.extremumSlip, sc.extremumValue.g[0][i] = s.extremumValue;
        sc.asymptoteSlip.g[0][i] = s.asymptoteSlip, sc.asymptoteValue.g[0][i] = s.asymptoteValue;
        sc.stiffness.g[0][i] = s.stiffness;
        l.loaded.g[0][i] = t.loaded ? -1 : 0;
        l.braking.g[0][i] = t.brakeImpulse > 0.0f ? -1 : 0;
        l.anyBraking = l.anyBraking || t.brakeImpulse > 0.0f;
        l.omega.g[0][i] = w.angularVelocity;
    }
    l.forwardCurve.Prepare();
    l.sidewaysCurve.Prepare();
}

// SolveWheel for every lane of every group at once; `v` and `w` are each group's body velocities
// (every lane of a group alike). The forces land in outX, outY.
template <int N, class V>
ENGINE_LANES_INLINE void SolveLanes(const Pack<N, V> (&v)[3], const Pack<N, V> (&w)[3], LanesOf<N, V>& l, float h,
                                    Pack<N, V>& outX, Pack<N, V>& outY) {
    using P = Pack<N, V>;
    using MP = MaskPack<N, V>;
    P omega = l.omega + l.motorSpin;
    omega /= l.dampingDivisor;

    // Free wheels: the brake stops them but never turns them backwards.
    const P spin = l.inertia * omega;
    const P omegaFree = Select(Abs(spin) <= l.brakeImpulse, 0.0f, omega - Sign(omega) * l.brakeSpin);

    // Wheels on the ground.
    const P vcx = (v[0] + (w[1] * l.armZ - w[2] * l.armY)) - l.groundX;
    const P vcy = (v[1] + (w[2] * l.armX - w[0] * l.armZ)) - l.groundY;
    const P vcz = (v[2] + (w[0] * l.armY - w[1] * l.armX)) - l.groundZ;
    const P vx = vcx * l.forwardX + vcy * l.forwardY + vcz * l.forwardZ;
    const P vy = vcx * l.sidewaysX + vcy * l.sidewaysY + vcz * l.sidewaysZ;
    const P& r = l.radius;

    const P surface = omega * r;
    const P reference = Max(Abs(vx), tyre::kLowSpeed);
    const P forwardSlip = (surface - vx) / reference;
    // tyre::SlipAngle.
    const P sidewaysSlip = lanes::CopySign(lanes::ArcTangent(Abs(vy / reference)), vy);

    // tyre::CombinedForceScaled.
    const P sx = forwardSlip / l.forwardScale;
    const P sy = sidewaysSlip / l.sidewaysScale;
    const P rho = Sqrt(sx * sx + sy * sy);
    const MP noSlip = rho < 1e-9f;
    const P muX =
        Select(noSlip, 0.0f, Evaluate(l.forwardCurve, rho * l.forwardCurve.extremumSlip, l.loaded) * (sx / rho));
    const P muY = Select(noSlip, 0.0f,
                         -(Evaluate(l.sidewaysCurve, rho * l.sidewaysCurve.extremumSlip, l.loaded) * (sy / rho)));

    // tyre::StaticGripWeight.
    P u = Abs(vx);
    u = Max(u, Abs(surface));
    u = Max(u, Abs(vy));
    const P grip = Clamp(1.0f - u / tyre::kLowSpeed, 0.0f, 1.0f);
    const P limitX = Max(Abs(muX) * l.load, l.peakX * grip);
    const P limitY = Max(Abs(muY) * l.load, l.peakY * grip);

    P forceY = StoppingForces(-vy, l.hky, limitY);

    // No brake, and (only worked out while a wheel brakes) the brake holding the wheel still or
    // slipping.
    const P free = StoppingForces(omega * r - vx, l.hkxWheel, limitX);
    P forceX = free;
    P omegaGrounded = omega - free * r * h / l.inertia;
    MP locks = MP(0);
    if (l.anyBraking) {
        const P held = StoppingForces(-vx, l.hkx, limitX);
        const P needed = l.inertia * omega - held * r * h;
        locks = l.braking & (Abs(needed) <= l.brakeImpulse);
        const P dir = Sign(needed);
        const P omegaBraked = omega - dir * l.brakeSpin;
        const P slipping = StoppingForces(omegaBraked * r - vx, l.hkxWheel, limitX);
        P omegaSlipping = omegaBraked - slipping * r * h / l.inertia;
        omegaSlipping = Select(dir * omegaSlipping < 0.0f, 0.0f, omegaSlipping);
        forceX = Select(l.braking, Select(locks, held, slipping), forceX);
        omegaGrounded = Select(l.braking, Select(locks, 0.0f, omegaSlipping), omegaGrounded);
    }

    // tyre::ClampToEllipse; the scaling back and the flat case only where a wheel needs them.
    const MP flat = (l.peakX <= 0.0f) | (l.peakY <= 0.0f);
    const P ex = forceX / l.peakX, ey = forceY / l.peakY;
    const P e = ex * ex + ey * ey;
    const MP outside = ~flat & ~(e <= 1.0f);
    P clampedX = forceX, clampedY = forceY;
    if (Any(outside & l.loaded)) {
        const P k = 1.0f / Sqrt(e);
        clampedX = Select(outside, forceX * k, clampedX);
        clampedY = Select(outside, forceY * k, clampedY);
    }
    if (Any(flat & l.loaded)) {
        clampedX = Select(flat, Select(l.peakX > 0.0f, Clamp(forceX, -l.peakX, l.peakX), 0.0f), clampedX);
        clampedY = Select(flat, Select(l.peakY > 0.0f, Clamp(forceY, -l.peakY, l.peakY), 0.0f), clampedY);
    }
    omegaGrounded = Select(~locks & (clampedX != forceX),
                           omegaGrounded + (forceX - clampedX) * r * h / l.inertia, omegaGrounded);

    l.omega = Select(l.loaded, omegaGrounded, omegaFree);
    l.forwardSlip = Select(l.loaded, forwardSlip, 0.0f);
    l.sidewaysSlip = Select(l.loaded, sidewaysSlip, 0.0f);
    outX = Select(l.loaded, clampedX, 0.0f);
    outY = Select(l.loaded, clampedY, 0.0f);
}

void Store(const Lanes& l, std::span<TyreContact> wheels) {
    for (int i = 0; i < l.count; ++i) {
        TyreContact& w = wheels[static_cast<size_t>(i)];
        w.angularVelocity = l.omega.g[0][i];
        w.forwardSlip = l.forwardSlip.g[0][i];
        w.sidewaysSlip = l.sidewaysSlip.g[0][i];
    }
}

// One body's tyres through one fixed step, a sub-step at a time, so that several bodies can share
// their sub-steps (see TyreSolver::StepTogether). The work and its order for each body are exactly
// those of a body stepped alone.
class BodyRun {
public:
    static constexpr size_t kMaxWheels = 16;  // solved four side by side; any beyond one by one

    void Begin(TyreBody& body, Vector3 linearAcceleration, Vector3 angularAcceleration,
               std::span<TyreContact> wheels, float dt, int substeps);
    int substeps() const { return substeps_; }
    void SubStep();
    void End();

    // A body of one to four wheels can share its sub-steps' lanes with others (SubStepTogether).
    bool FitsOneGroup() const { return laneGroups_ == 1 && held_ == wheels_.size(); }
    const Lanes& lanes() const { return lanes_[0]; }
    Lanes& lanes() { return lanes_[0]; }
    // `count` such bodies through one sub-step at once, their lanes in `pack` (slot b for runs[b]).
    // The bodies' velocities are `velocity` and `spin` (slot b for runs[b]) meanwhile, kept out of
    // the runs so that they stay in registers from one sub-step to the next.
    template <int N, class V>
    static ENGINE_LANES_INLINE void SubStepTogether(BodyRun* const* runs, int count, LanesOf<N, V>& pack,
                                                    F4* velocity, F4* spin);
    // Velocities in and out of the run, for SubStepTogether.
    void GetVelocities(F4& velocity, F4& spin) const { velocity = velocity_, spin = angularVelocity_; }
    void SetVelocities(F4 velocity, F4 spin) { velocity_ = velocity, angularVelocity_ = spin; }

private:
    // The sub-step's start: the body's velocities moved on by gravity and the suspension.
    void Advance() {
        velocity_ += velocityPerSubstep_;
        angularVelocity_ += spinPerSubstep_;
    }
    // Wheel k's force (forward, sideways components) on the body for one sub-step.
    void Apply(size_t k, float fx, float fy) {
        if (fx == 0.0f && fy == 0.0f)
            return;
        // The body's response to this wheel's impulse was worked out once for the step.
        const float h = h_;
        const float jx = fx * h, jy = fy * h;
        const F4 j = forward_[k] * jx + sideways_[k] * jy;
        impulse_[k] += j;
        velocity_ += j * body_->inverseMass;
        angularVelocity_ += spinPerForward_[k] * jx + spinPerSideways_[k] * jy;
    }

    TyreBody* body_ = nullptr;
    std::span<TyreContact> wheels_;
    float h_ = 0.0f;
    int substeps_ = 1;
    size_t held_ = 0, laneGroups_ = 0;
    Lanes lanes_[kMaxWheels / 4];
    // The body's velocities and each wheel's directions, response and impulse as (x, y, z, 0)
    // lanes: the same sums, three components at once.
    F4 velocity_, angularVelocity_, velocityPerSubstep_, spinPerSubstep_;
    F4 forward_[kMaxWheels], sideways_[kMaxWheels], spinPerForward_[kMaxWheels], spinPerSideways_[kMaxWheels];
    F4 impulse_[kMaxWheels];
};

void BodyRun::Begin(TyreBody& body, Vector3 linearAcceleration, Vector3 angularAcceleration,
                    std::span<TyreContact> wheels, float dt, int substeps) {
    body_ = &body;
    wheels_ = wheels;
    substeps_ = std::max(substeps, 1);
    const float h = h_ = dt / float(substeps_);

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

    held_ = std::min(wheels.size(), kMaxWheels);
    WheelStepTerms terms[kMaxWheels];
    for (size_t k = 0; k < held_; ++k) terms[k] = TermsOf(body, wheels[k], h);
    laneGroups_ = (held_ + 3) / 4;
    for (size_t g = 0; g < laneGroups_; ++g)
        Load(lanes_[g], wheels.subspan(g * 4, std::min(held_ - g * 4, size_t(4))), terms + g * 4);

    velocity_ = To4(body.velocity), angularVelocity_ = To4(body.angularVelocity);
    velocityPerSubstep_ = To4(linearAcceleration * h), spinPerSubstep_ = To4(angularAcceleration * h);
    for (size_t k = 0; k < held_; ++k) {
        const TyreContact& w = wheels[k];
        forward_[k] = To4(w.forward), sideways_[k] = To4(w.sideways);
        spinPerForward_[k] = To4(w.spinPerForward), spinPerSideways_[k] = To4(w.spinPerSideways);
        impulse_[k] = Splat(0.0f);
    }
}

void BodyRun::SubStep() {
    const float h = h_;
    Advance();
    const Vector3 v{velocity_[0], velocity_[1], velocity_[2]};
    const Vector3 w{angularVelocity_[0], angularVelocity_[1], angularVelocity_[2]};
    const Pack<1> vp[3] = {v.x, v.y, v.z}, wp[3] = {w.x, w.y, w.z};
    float fx[kMaxWheels], fy[kMaxWheels];
    for (size_t g = 0; g < laneGroups_; ++g) {
        Pack<1> outX, outY;
        SolveLanes(vp, wp, lanes_[g], h, outX, outY);
        for (int i = 0; i < lanes_[g].count; ++i) fx[g * 4 + i] = outX.g[0][i], fy[g * 4 + i] = outY.g[0][i];
    }
    // More wheels than the lanes hold: those apply at once (sequentially).
    if (held_ < wheels_.size()) {
        TyreBody& body = *body_;
        body.velocity = v, body.angularVelocity = w;
        for (size_t k = held_; k < wheels_.size(); ++k) {
            auto& wheel = wheels_[k];
            float x, y;
            SolveWheel(body, wheel, TermsOf(body, wheel, h), h, x, y);
            Vector3 j = (wheel.forward * x + wheel.sideways * y) * h;
            wheel.impulse += j;
            body.ApplyImpulse(j, wheel.applicationPoint);
        }
        velocity_ = To4(body.velocity), angularVelocity_ = To4(body.angularVelocity);
    }
    for (size_t k = 0; k < held_; ++k) Apply(k, fx[k], fy[k]);
}

template <int N, class V>
ENGINE_LANES_INLINE void BodyRun::SubStepTogether(BodyRun* const* runs, int count, LanesOf<N, V>& pack, F4* velocity,
                                                  F4* spin) {
    constexpr int kSlots = N * lanes::LaneTraits<V>::kQuarters;
    F4 quarters[6][kSlots];  // each slot's body velocities in every lane; slots past `count` idle
    for (int b = 0; b < kSlots; ++b) {
        if (b < count) {
            // Advance.
            velocity[b] += runs[b]->velocityPerSubstep_;
            spin[b] += runs[b]->spinPerSubstep_;
            for (int c = 0; c < 3; ++c) {
                quarters[c][b] = Splat(velocity[b][c]);
                quarters[3 + c][b] = Splat(spin[b][c]);
            }
        } else {
            for (auto& q : quarters) q[b] = Splat(0.0f);
        }
    }
    Pack<N, V> v[3], w[3];
    for (int c = 0; c < 3; ++c) lanes::FromQuarters(v[c], quarters[c]), lanes::FromQuarters(w[c], quarters[3 + c]);
    Pack<N, V> outX, outY;
    SolveLanes(v, w, pack, runs[0]->h_, outX, outY);
    F4 fx[kSlots], fy[kSlots];
    lanes::ToQuarters(outX, fx);
    lanes::ToQuarters(outY, fy);
    // Apply, wheel by wheel, each body's impulses in its own wheels' order.
    for (size_t k = 0; k < 4; ++k)
        for (int b = 0; b < kSlots; ++b) {
            if (b >= count || k >= runs[b]->held_)
                continue;
            BodyRun& run = *runs[b];
            const float x = fx[b][k], y = fy[b][k];
            if (x == 0.0f && y == 0.0f)
                continue;
            const float h = run.h_;
            const float jx = x * h, jy = y * h;
            const F4 j = run.forward_[k] * jx + run.sideways_[k] * jy;
            run.impulse_[k] += j;
            velocity[b] += j * run.body_->inverseMass;
            spin[b] += run.spinPerForward_[k] * jx + run.spinPerSideways_[k] * jy;
        }
}

void BodyRun::End() {
    body_->velocity = {velocity_[0], velocity_[1], velocity_[2]};
    body_->angularVelocity = {angularVelocity_[0], angularVelocity_[1], angularVelocity_[2]};
    for (size_t k = 0; k < held_; ++k) wheels_[k].impulse = {impulse_[k][0], impulse_[k][1], impulse_[k][2]};
    for (size_t g = 0; g < laneGroups_; ++g)
        Store(lanes_[g], wheels_.subspan(g * 4, std::min(held_ - g * 4, size_t(4))));
}

// Bodies sharing their sub-steps at most: enough for the processor to overlap one body's long chain
// of dependent arithmetic with the others'.
constexpr size_t kBodiesAtOnce = 4;

}  // namespace

void TyreSolver::Step(TyreBody& body, Vector3 linearAcceleration, Vector3 angularAcceleration,
                      std::span<TyreContact> wheels, float dt, int substeps) {
    BodyRun run;
    run.Begin(body, linearAcceleration, angularAcceleration, wheels, dt, substeps);
    for (int s = 0; s < run.substeps(); ++s) run.SubStep();
    run.End();
}

namespace {

// `count` bodies of `runs` that fit one group of lanes each, through all their sub-steps side by
// side in a pack of N vectors of V (room for at least `count`; slots past it stay idle).
template <int N, class V>
ENGINE_LANES_INLINE void SubStepsTogether(BodyRun* const* runs, int count, int substeps) {
    static const Lanes idle = [] {
        Lanes l;
        Load(l, {}, nullptr);
        return l;
    }();
    constexpr int kSlots = N * lanes::LaneTraits<V>::kQuarters;
    LanesOf<N, V> pack;
    F4 velocity[kSlots], spin[kSlots];
    for (int b = 0; b < kSlots; ++b) {
        PutBody(pack, b, b < count ? runs[b]->lanes() : idle);
        if (b < count)
            runs[b]->GetVelocities(velocity[b], spin[b]);
    }
    for (int s = 0; s < substeps; ++s) BodyRun::SubStepTogether(runs, count, pack, velocity, spin);
    for (int b = 0; b < count; ++b) {
        TakeState(pack, b, runs[b]->lanes());
        runs[b]->SetVelocities(velocity[b], spin[b]);
    }
}

// Up to four bodies at once. Two bodies a vector of eight lanes where the processor has them (the
// same operations, so the same bits, as with four lanes), else four-lane vectors two at a time.
#if defined(__x86_64__) || defined(__i386__)
#define ENGINE_TYRE_WIDE 1
__attribute__((target("avx2"))) void SubStepsWide(BodyRun* const* runs, int count, int substeps) {
    if (count == 1)
        SubStepsTogether<1, F4>(runs, count, substeps);  // half an eight-lane vector would idle
    else if (count == 2)
        SubStepsTogether<1, F8>(runs, count, substeps);
    else
        SubStepsTogether<2, F8>(runs, count, substeps);
}
bool wideLanesAllowed = true;
bool HasWideLanes() {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide && wideLanesAllowed;
}
#endif

void SubStepsNarrow(BodyRun* const* runs, int count, int substeps) {
    int b = 0;
    for (; b + 2 <= count; b += 2) SubStepsTogether<2, F4>(runs + b, 2, substeps);
    if (b < count)
        SubStepsTogether<1, F4>(runs + b, 1, substeps);
}

}  // namespace

void TyreSolver::AllowWideLanes(bool allowed) {
#if ENGINE_TYRE_WIDE
    wideLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}

void TyreSolver::StepTogether(std::span<const Job> jobs, float dt) {
    BodyRun runs[kBodiesAtOnce];
    size_t next = 0;
    while (next < jobs.size()) {
        // The next few bodies with as many sub-steps as the first of them.
        const int substeps = std::max(jobs[next].substeps, 1);
        size_t count = 0;
        for (; next < jobs.size() && count < kBodiesAtOnce; ++next) {
            const Job& job = jobs[next];
            if (std::max(job.substeps, 1) != substeps)
                break;
            if (job.body)
                runs[count++].Begin(*job.body, job.linearAcceleration, job.angularAcceleration, job.wheels, dt,
                                    substeps);
        }
        // Bodies of up to four wheels share their lanes' arithmetic; any others step on their own.
        BodyRun* packed[kBodiesAtOnce];
        int inPack = 0;
        for (size_t b = 0; b < count; ++b) {
            if (runs[b].FitsOneGroup())
                packed[inPack++] = &runs[b];
            else
                for (int s = 0; s < substeps; ++s) runs[b].SubStep();
        }
        if (inPack > 0) {
#if ENGINE_TYRE_WIDE
            if (HasWideLanes())
                SubStepsWide(packed, inPack, substeps);
            else
#endif
                SubStepsNarrow(packed, inPack, substeps);
        }
        for (size_t b = 0; b < count; ++b) runs[b].End();
    }
}

}  // namespace engine
