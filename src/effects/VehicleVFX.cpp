/*
 * Draws skid marks, wheel particles and impact bursts for the vehicle found among the component's
 * parents. Awake subscribes to the vehicle's reset and collision events and makes one entry per
 * wheel; Update then walks those entries, while impacts arrive through the events. A mark goes
 * from FreeTrails, or a fresh copy, to a wheel's entry, then through a fading wait back to
 * FreeTrails. Marks off the wheels hang under a holder per vehicle, itself under the static
 * EffectsHolder that the vehicles share. The strengths, sizes and thresholds come from VfxRules.
 */
#include "src/effects/VehicleVFX.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "src/effects/VfxRules.h"
#include "src/vehicles/VehicleController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(VehicleVFX)

engine::Ref<engine::Transform> VehicleVFX::EffectsHolder;

void VehicleVFX::Awake() {
    // 1. The template mark only serves to be copied.
    if (engine::TrailRenderer* ref = TrailRef.get())
        ref->gameObject()->SetActive(false);
    // 2. The vehicle.
    vehicle_ = GetComponentInParent<VehicleController>();
    VehicleController* vehicle = vehicle_.get();
    // Leaving here keeps ready_ false, so Update does nothing even if it is called, and OnDestroy
    // finds no vehicle to unsubscribe from.
    if (!vehicle) {
        engine::Log::Error("[{0}] VehicleVFX without VehicleController in parent", gameObject()->name());
        SetEnabled(false);
        return;
    }
    // Not fatal: GetTrail then returns null once the pool is empty, while wheel particles and
    // impacts go on working.
    if (!TrailRef)
        engine::Log::Error("[{0}] VehicleVFX without TrailRef: the wheels leave no skid marks", gameObject()->name());
    // 3. Events.
    vehicle->BeforeResetVehicleAction.Subscribe([this] { ResetAllTrails(); }, this);
    // The lambdas hold a raw this. Passing this as the owner as well is what lets OnDestroy remove
    // them with UnsubscribeOwner.
    vehicle->CollisionAction.Subscribe(
        [this](VehicleController* v, const engine::Collision& c) { PlayCollisionParticles(v, c); }, this);
    vehicle->CollisionStayAction.Subscribe(
        [this](VehicleController* v, const engine::Collision& c) { CollisionStay(v, c); }, this);
    // 4. The scene-wide holder, made again for a new scene.
    if (!EffectsHolder)
        EffectsHolder = engine::GameObject::Create("Effects Holder")->transform();
    // 5. This vehicle's holder.
    engine::GameObject* holder = engine::GameObject::Create("Effects for " + vehicle->gameObject()->name(),
                                                            EffectsHolder.get());
    parentForEffects_ = holder->transform();
    // 6. No wheel draws a mark yet.
    random_.SetSeed(0x5EEDu + static_cast<std::uint64_t>(GetInstanceID()));
    ActiveTrails.clear();
    // The list is built once. UpdateTrail looks wheels up in it, so a wheel added to the vehicle
    // later gets no mark.
    for (const engine::Ref<Wheel>& wheel : vehicle->Wheels)
        ActiveTrails.push_back({wheel, nullptr});
    ready_ = true;
}

void VehicleVFX::OnDestroy() {
    // The vehicle may be gone first, and its events with it; otherwise the handlers must go now,
    // or they would call into a destroyed component.
    if (VehicleController* vehicle = vehicle_.get()) {
        vehicle->BeforeResetVehicleAction.UnsubscribeOwner(this);
        vehicle->CollisionAction.UnsubscribeOwner(this);
        vehicle->CollisionStayAction.UnsubscribeOwner(this);
    }
}

engine::TrailRenderer* VehicleVFX::ActiveTrail(const Wheel* wheel) const {
    for (const WheelTrail& e : ActiveTrails)
        if (e.wheel.get() == wheel)
            return e.trail.get();
    return nullptr;
}

void VehicleVFX::Update() {
    if (!ready_)
        return;
    VehicleController* vehicle = vehicle_.get();
    if (!vehicle)
        return;
    // One draw for all wheels, so the four wheels of a slide puff together.
    const float r = random_.value();
    for (WheelTrail& e : ActiveTrails) {
        Wheel* wheel = e.wheel.get();
        if (!wheel)
            continue;
        const bool hasSlip = wheel->HasForwardSlip() || wheel->HasSideSlip();
        EmitGroundParticles(*wheel, hasSlip, r);
        // A false value is passed on rather than skipped, because that is how UpdateTrail learns
        // that a slide has ended and lets the mark go.
        UpdateTrail(*wheel, hasSlip && !wheel->IsDead() && !wheel->StopEmitFX && wheel->IsGrounded());
    }
}

// Emits at most one particle per wheel and call. It uses vehicle_ without a null check, relying on
// Update having made one just before.
void VehicleVFX::EmitGroundParticles(Wheel& wheel, bool hasSlip, float r) {
    VehicleController* vehicle = vehicle_.get();
    const GroundConfigPtr& ground = wheel.CurrentGroundConfig();
    if (wheel.IsDead() || !ground || !vehicle->VehicleIsVisible())
        return;
    engine::ParticleSystem* ps = hasSlip ? ground->SlipParticles.get() : ground->IdleParticles.get();
    if (!ps)
        return;
    const engine::WheelCollider* collider = wheel.WheelCollider();
    // Without a collider the tread speed counts as 0 and the body's speed alone drives the
    // strength.
    const float rim = collider ? VfxRules::RimSpeed(collider->radius(), collider->rpm()) : 0.0f;
    const float m = VfxRules::WheelEffectStrength(r, *ground, vehicle->CurrentSpeed, rim, wheel.WheelTemperature);
    const engine::WheelHit& hit = wheel.Hit;
    engine::EmitParams p;
    // The particle starts under the wheel's centre but at the height of the contact point.
    p.position = engine::Vector3(wheel.Position.x, hit.point.y, wheel.Position.z);
    const engine::Vector3 body = vehicle->RB ? vehicle->RB->velocity() : engine::Vector3::zero();
    // Slip along the two contact directions is added to the body's velocity, so the spray travels
    // with the car.
    p.velocity = hit.sidewaysDir * hit.sidewaysSlip - hit.forwardDir * hit.forwardSlip + body;
    p.startSize = VfxRules::WheelParticleSize(m, ps->startSize);
    // Unlike the size, the lifetime has no lower limit: a strength near 0 gives a particle that
    // vanishes almost at once.
    p.startLifetime = m * ps->startLifetime;
    p.startColor = ps->startColor;
    ps->Emit(p, 1);
}

// Handles three changes: a slide without a mark takes one, a slide with a mark moves it, and a
// mark without a slide is released. Calling it again with hasSlip false does nothing more.
void VehicleVFX::UpdateTrail(Wheel& wheel, bool hasSlip) {
    WheelTrail* entry = nullptr;
    for (WheelTrail& e : ActiveTrails)
        if (e.wheel.get() == &wheel)
            entry = &e;
    if (!entry)
        return;
    engine::TrailRenderer* trail = entry->trail.get();
    if (hasSlip) {
        // The model's centre; a wheel without a model has the centre the physics gives it.
        const engine::Vector3 centre = wheel.WheelView ? wheel.WheelView->position() : wheel.Position;
        const float radius = wheel.WheelCollider() ? wheel.WheelCollider()->radius() : 0.0f;
        // With an upright wheel, centre height 0.35 and radius 0.3, the mark lies at 0.10, which
        // is 0.05 above the wheel's lowest point at 0.05.
        const engine::Vector3 point = centre + wheel.transform()->up() * (OffsetHitHeightForTrail - radius);
        if (!trail) {
            trail = GetTrail(point);
            // The entry stays empty, so the next sliding frame tries again.
            if (!trail)
                return;
            trail->transform()->SetParent(wheel.transform(), true);
            entry->trail = trail;
        } else {
            // The point follows the model's centre, so being a child of the wheel's own transform
            // is not enough to place the mark.
            trail->transform()->SetPosition(point);
        }
    } else if (trail) {
        SetTrailAsFree(trail);
        entry->trail = nullptr;
    }
}

engine::TrailRenderer* VehicleVFX::GetTrail(engine::Vector3 startPos) {
    engine::TrailRenderer* trail = nullptr;
    // Pooled marks may have been destroyed meanwhile; dead references are dropped until a live one
    // turns up or the pool is empty.
    while (!trail && !FreeTrails.empty()) {
        trail = FreeTrails.front().get();
        FreeTrails.pop_front();
    }
    if (!trail) {
        engine::TrailRenderer* ref = TrailRef.get();
        if (!ref)
            return nullptr;
        engine::GameObject* copy = engine::Instantiate(ref->gameObject(), parentForEffects_.get());
        trail = copy ? copy->GetComponent<engine::TrailRenderer>() : nullptr;
        if (!trail)
            return nullptr;
        // Counts copies only, so taking a mark from the pool leaves TrailCount unchanged.
        ++trailsMade_;
    }
    // The mark is moved before it is cleared; the other way round, the jump from its old place
    // could show as a streak across the road.
    trail->transform()->SetPosition(startPos);
    trail->gameObject()->SetActive(true);
    trail->Clear();
    return trail;
}

void VehicleVFX::SetTrailAsFree(engine::TrailRenderer* trail) {
    if (!trail)
        return;
    // Returning a mark normally takes a routine that outlasts this call. The caller must drop its
    // own reference, as UpdateTrail and ResetAllTrails do.
    if (gameObject()->activeInHierarchy()) {
        StartRoutine(WaitVisibleTrail(trail));
        return;
    }
    // Without a running object nothing can wait for the fade: the mark goes back at once.
    trail->transform()->SetParent(parentForEffects_.get(), true);
    trail->Clear();
    trail->gameObject()->SetActive(false);
    FreeTrails.emplace_back(trail);
}

engine::Routine VehicleVFX::WaitVisibleTrail(engine::Ref<engine::TrailRenderer> trail) {
    // The mark stays where it was drawn while it fades.
    trail->transform()->SetParent(parentForEffects_.get(), true);
    // During this wait the mark is in neither ActiveTrails nor FreeTrails. A wheel that slides
    // again before the fade ends therefore takes another mark, which is how the pool grows.
    co_await engine::WaitForSeconds{trail->time};
    // The reference is read again because the mark may have been destroyed during the wait; it
    // then never enters the pool.
    if (engine::TrailRenderer* t = trail.get()) {
        t->Clear();
        t->gameObject()->SetActive(false);
        FreeTrails.push_back(trail);
    }
}

void VehicleVFX::ResetAllTrails() {
    // Wheel entries stay and only their marks are let go, so a slide after the reset starts a new
    // mark instead of stretching the old one across the jump.
    for (WheelTrail& e : ActiveTrails) {
        if (engine::TrailRenderer* trail = e.trail.get())
            SetTrailAsFree(trail);
        e.trail = nullptr;
    }
}

void VehicleVFX::CollisionStay(VehicleController* vehicle, const engine::Collision& collision) {
    if (!vehicle)
        return;
    const engine::Rigidbody* other = collision.rigidbody();
    const engine::Vector3 own = vehicle->RB ? vehicle->RB->velocity() : engine::Vector3::zero();
    // Contact with something that has no rigidbody passes a zero velocity, which ScrapeCounts then
    // ignores.
    if (VfxRules::ScrapeCounts(vehicle->CurrentSpeed, other != nullptr, own,
                               other ? other->velocity() : engine::Vector3::zero()))
        PlayCollisionParticles(vehicle, collision);
}

void VehicleVFX::PlayCollisionParticles(VehicleController* vehicle, const engine::Collision& collision) {
    if (!vehicle || !vehicle->VehicleIsVisible())
        return;
    const float now = engine::Time::time();
    // First hits and scrapes share this one interval, so a lasting scrape cannot start a burst on
    // every physics step.
    if (now - lastCollisionTime_ < MinTimeBetweenCollisions)
        return;
    lastCollisionTime_ = now;
    if (collision.contactCount() == 0)
        return;
    // The first contact alone sets the strength and thus the effect, which is then placed at each
    // contact point.
    const float measure = VfxRules::ImpactMeasure(collision.relativeVelocity(), collision.GetContact(0).normal);
    const engine::GameObject* hit = collision.gameObject();
    engine::ParticleSystem* ps = GetParticlesForCollision(hit ? hit->layer() : 0, measure);
    if (!ps)
        return;
    for (const engine::ContactPoint& contact : collision.contacts()) {
        ps->transform()->SetPosition(contact.point);
        ps->Play(true);
    }
}

engine::ParticleSystem* VehicleVFX::GetParticlesForCollision(int layer, float collisionMagnitude) {
    const int i = VfxRules::PickImpactEntry(CollisionParticlesList, layer, collisionMagnitude);
    // The default stands in only when no entry matches. A matching entry with no particle system
    // gives null, and the caller then plays nothing.
    return i >= 0 ? CollisionParticlesList[static_cast<std::size_t>(i)].Particles.get()
                  : DefaultCollisionParticles.get();
}

}  // namespace curbside
