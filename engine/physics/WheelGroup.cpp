#include "engine/physics/WheelGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TyreModel.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

namespace {

struct Registry {
    std::vector<std::unique_ptr<WheelGroup>> groups;
    std::vector<WheelGroup*> prepared;     // this step's groups that step (kept: no allocation)
    std::vector<TyreSolver::Job> jobs;     // their tyre solver parts, in the same order
    PhysicsWorld::ListenerToken token = 0;
    bool listening = false;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

WheelGroup::WheelGroup(Rigidbody* body) : body_(body), bodyKey_(body) {}

size_t WheelGroup::groupCount() {
    return registry().groups.size();
}

void WheelGroup::Join(WheelCollider* wheel) {
    Registry& reg = registry();
    Rigidbody* body = wheel->attachedRigidbody();
    WheelGroup* group = nullptr;
    for (auto& g : reg.groups) {
        if (g->bodyKey_ == body && g->body_.get() == body) {
            group = g.get();
            break;
        }
    }
    if (!group) {
        reg.groups.push_back(std::make_unique<WheelGroup>(body));
        group = reg.groups.back().get();
    }
    group->wheels_.push_back(wheel);
    wheel->group_ = group;
    if (!reg.listening) {
        // Wheels read poses, cast and add forces; they move nothing in the scene.
        reg.token = PhysicsWorld::Instance().AddPreStepListener([](float dt) { StepAll(dt); }, false);
        reg.listening = true;
    }
}

void WheelGroup::Leave(WheelCollider* wheel) {
    Registry& reg = registry();
    WheelGroup* group = wheel->group_;
    wheel->group_ = nullptr;
    if (!group)
        return;
    std::erase(group->wheels_, wheel);
    if (group->wheels_.empty())
        std::erase_if(reg.groups, [&](const auto& g) { return g.get() == group; });
    if (reg.groups.empty() && reg.listening) {
        PhysicsWorld::Instance().RemovePreStepListener(reg.token);
        reg.listening = false;
    }
}

void WheelGroup::StepAll(float dt) {
    // Stepping the wheels moves no transform and no collider (it only reads poses and adds
    // forces), so every suspension cast of the step can share one sync of the world.
    PhysicsWorld::QueryBatch batch(PhysicsWorld::Instance());
    Registry& reg = registry();
    reg.prepared.clear();
    reg.jobs.clear();
    for (auto& g : reg.groups)
        if (g->Prepare(dt)) {
            reg.prepared.push_back(g.get());
            reg.jobs.push_back(g->job_);
        }
    TyreSolver::StepTogether(reg.jobs, dt);
    for (WheelGroup* g : reg.prepared) g->Finish(dt);
}

bool WheelGroup::Prepare(float dt) {
    Rigidbody* rb = body_.get();
    if (bodyKey_ && !rb)
        return false;  // the body is gone; its wheels go with it
    PhysicsWorld& world = PhysicsWorld::Instance();
    const size_t n = wheels_.size();
    contacts_.resize(n);
    loads_.assign(n, 0.0f);
    sprung_.assign(n, 0.0f);
    normals_.assign(n, Vector3::zero());
    groundBodies_.resize(n);

    // 1. The body as the tyres will move it during this step.
    const bool dynamic = dynamic_ = rb && !rb->isKinematic() && rb->mass() > 0.0f;
    TyreBody& body = tyreBody_;
    body = TyreBody{};
    if (rb) {
        body.centerOfMass = rb->worldCenterOfMass();
        body.rotation = rb->rotation();
        body.velocity = rb->velocity();
        body.angularVelocity = rb->angularVelocity();
    }
    if (dynamic) {
        Vector3 inertia = rb->inertiaTensor();
        body.inverseMass = 1.0f / rb->mass();
        body.inverseInertia = {inertia.x > 0 ? 1.0f / inertia.x : 0.0f,
                               inertia.y > 0 ? 1.0f / inertia.y : 0.0f,
                               inertia.z > 0 ? 1.0f / inertia.z : 0.0f};
    }
    const Vector3 gravity = rb && rb->useGravity() ? world.settings().gravity : Vector3::zero();

    // 2. Each wheel's share of the body's weight, from where the wheels stand around the centre
    // of mass.
    if (rb) {
        Vector2 positions[16];
        float masses[16];
        size_t m = std::min(n, size_t(16));
        Quaternion inv = Quaternion::Inverse(body.rotation);
        for (size_t i = 0; i < m; ++i) {
            Vector3 local =
                inv * (wheels_[i]->transform()->TransformPoint(wheels_[i]->center_) - body.centerOfMass);
            positions[i] = {local.x, local.z};
        }
        tyre::SprungMasses(std::span(positions, m), rb->mass(), std::span(masses, m));
        for (size_t i = 0; i < n; ++i) sprung_[i] = i < m ? masses[i] : rb->mass() / float(n);
    }

    // 3. Suspension: cast, spring and damper, normal load.
    Vector3 suspensionForce, suspensionTorque;
    // The casts of up to 16 wheels go to the world together (one walk of its broadphase for all).
    constexpr size_t kCastsAtOnce = 16;
    PhysicsWorld::NearbyRay rays[kCastsAtOnce];
    RaycastHit hits[kCastsAtOnce];
    bool hitSomething[kCastsAtOnce];
    Quaternion rotations[kCastsAtOnce];
    for (size_t i = 0; i < n; ++i) {
        if (i % kCastsAtOnce == 0) {
            const size_t count = std::min(n - i, kCastsAtOnce);
            for (size_t k = 0; k < count; ++k) {
                const WheelCollider& w = *wheels_[i + k];
                Transform* t = w.transform();
                rotations[k] = t->rotation();
                const float r = w.radius_;
                // A leaning rounded tyre touches before its suspension line reaches the ground, so its
                // cast looks far enough for the steepest lean it is taken at.
                const float crown = std::min(w.crownRadius_, r);
                const float reach = w.suspensionDistance_ + r;
                rays[k] = {t->TransformPoint(w.center_), -(rotations[k] * Vector3::up()),
                           crown > 0.0f ? reach + crown * (1.0f / tyre::kMinCrownCos - 1.0f) : reach,
                           world.settings().GetLayerCollisionMask(w.gameObject()->layer())};
                hits[k] = RaycastHit{};
            }
            world.RaycastNearby(std::span(rays, count), std::span(hits, count), std::span(hitSomething, count),
                                QueryTriggerInteraction::Ignore, rb);
        }
        WheelCollider& w = *wheels_[i];
        TyreContact& c = contacts_[i];
        const Quaternion wheelRotation = rotations[i % kCastsAtOnce];
        const Vector3 up = wheelRotation * Vector3::up();
        const Vector3 origin = rays[i % kCastsAtOnce].origin;
        const float d = w.suspensionDistance_, r = w.radius_;

        c.radius = r;
        c.inertia = tyre::WheelInertia(w.mass_, r);
        c.motorTorque = w.motorTorque_;
        c.brakeTorque = w.brakeTorque_;
        c.dampingRate = w.wheelDampingRate_;
        c.forwardFriction = w.forwardFriction_;
        c.sidewaysFriction = w.sidewaysFriction_;
        c.angularVelocity = w.omega_;
        c.grounded = false;
        c.load = 0.0f;
        w.sprungMass_ = sprung_[i];
        groundBodies_[i] = nullptr;

        const RaycastHit& hit = hits[i % kCastsAtOnce];
        const float crown = std::min(w.crownRadius_, r);
        const float reach = d + r;
        bool got = hitSomething[i % kCastsAtOnce];
        float distance = hit.distance;  // along the suspension line to where the tyre touches
        Vector3 contact = hit.point;
        if (got && crown > 0.0f) {
            distance = tyre::CrownDistance(hit.distance, Vector3::Dot(up, hit.normal), crown);
            // The middle of the crown's cross-section, then down the ground normal to its surface:
            // the contact slides across the tread toward the side the wheel leans to.
            contact = origin - up * (distance - crown) - hit.normal * crown;
            got = distance <= reach;
        }
        if (!got) {
            w.extension_ = d;
            w.grounded_ = false;
            w.hit_ = WheelHit{};
            continue;
        }
        w.extension_ = std::clamp(distance - r, 0.0f, d);
        // Past full compression the spring keeps stiffening rather than letting the body drop.
        const float compression = d - (distance - r);
        Rigidbody* groundBody = hit.rigidbody();
        const Vector3 groundVelocity = groundBody ? groundBody->GetPointVelocity(contact) : Vector3::zero();
        const Vector3 relative = body.PointVelocity(contact) - groundVelocity;
        const float compressionSpeed = -Vector3::Dot(relative, up);
        const float gravityAlong = -Vector3::Dot(gravity, up);
        const float load = tyre::SuspensionForce(w.suspensionSpring_, d, compression, compressionSpeed,
                                                 sprung_[i], gravityAlong, dt);

        // Contact frame: the steered rolling direction laid into the ground plane.
        const Vector3 n = hit.normal;
        Vector3 heading =
            wheelRotation * (Quaternion::AngleAxis(w.steerAngle_, Vector3::up()) * Vector3::forward());
        Vector3 f = Vector3::ProjectOnPlane(heading, n);
        if (f.sqrMagnitude() < 1e-6f) {
            Vector3 side = Vector3::ProjectOnPlane(wheelRotation * Vector3::right(), n);
            f = Vector3::Cross(side, n);
        }
        f = f.normalized();
        const Vector3 s = Vector3::Cross(n, f).normalized();

        c.grounded = true;
        c.point = contact;
        c.applicationPoint = contact + up * w.forceAppPointDistance_;
        c.forward = f;
        c.sideways = s;
        c.groundVelocity = groundVelocity;
        c.load = load;
        loads_[i] = load;
        normals_[i] = n;
        groundBodies_[i] = groundBody;

        w.grounded_ = true;
        w.hit_.point = contact;
        w.hit_.normal = n;
        w.hit_.forwardDir = f;
        w.hit_.sidewaysDir = s;
        w.hit_.force = load;
        w.hit_.collider = hit.collider();

        Vector3 push = n * load;
        suspensionForce += push;
        suspensionTorque += Vector3::Cross(c.applicationPoint - body.centerOfMass, push);
    }

    // 4. Tyres and wheel spin in sub-steps, with gravity and the suspension moving the body too.
    int substeps = 1;
    const float speed = body.velocity.magnitude();
    for (WheelCollider* w : wheels_)
        substeps = std::max(substeps, speed < w->substepThreshold_ ? w->substepsBelow_ : w->substepsAbove_);
    const Vector3 linearAcceleration = gravity + suspensionForce * body.inverseMass;
    const Vector3 angularAcceleration = body.InverseInertiaTimes(suspensionTorque);
    job_ = {&body, linearAcceleration, angularAcceleration, contacts_, substeps};
    return true;
}

void WheelGroup::Finish(float dt) {
    // 5. Forces on the body (and the ground body under it), state back to the wheels.
    Rigidbody* rb = body_.get();
    const bool dynamic = dynamic_;
    const size_t n = wheels_.size();
    for (size_t i = 0; i < n; ++i) {
        WheelCollider& w = *wheels_[i];
        const TyreContact& c = contacts_[i];
        w.omega_ = std::isfinite(c.angularVelocity) ? c.angularVelocity : 0.0f;
        w.spinAngle_ = std::fmod(w.spinAngle_ + w.omega_ * dt * Mathf::Rad2Deg, 360.0f);
        if (w.spinAngle_ < 0.0f)
            w.spinAngle_ += 360.0f;
        if (!c.grounded)
            continue;
        w.hit_.forwardSlip = c.forwardSlip;
        w.hit_.sidewaysSlip = c.sidewaysSlip;
        const Vector3 force = normals_[i] * loads_[i] + c.impulse / dt;
        if (dynamic)
            rb->AddForceAtPosition(force, c.applicationPoint);
        if (Rigidbody* ground = groundBodies_[i].get(); ground && !ground->isKinematic())
            ground->AddForceAtPosition(-force, c.point);
    }
}

}  // namespace engine
