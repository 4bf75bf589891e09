/*
 * Simulates particles on the CPU and keeps the system listed in RenderRegistry while it is
 * enabled. Update passes the frame time to Simulate, which moves and ages the live particles,
 * drops the expired ones, then emits new ones if playing. Timed emission and both Emit calls end
 * in Spawn, which alone enforces the particle cap. Stopping ends timed emission only; particles
 * already alive run out their lives unless cleared.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

ParticleSystem::~ParticleSystem() {
    // Does nothing if OnDisable has already run, since removal leaves the slot at -1.
    RenderRegistry::Remove(RenderRegistry::particleSystems(), registrySlot);
}

float ParticleSystem::Random01() {
    // Cheap and deterministic per system, so headless runs repeat exactly.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The low 24 bits fit a float exactly, so the result spans 0 to 1 with both ends possible.
    return static_cast<float>(rng_ & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void ParticleSystem::Awake() {
    // Mixes the instance id into the seed so that systems differ from one another.
    rng_ ^= static_cast<std::uint32_t>(GetInstanceID()) * 2654435761u;
    if (playOnAwake)
        Play(false);
}

void ParticleSystem::OnEnable() {
    RenderRegistry::Add<ParticleSystem>(RenderRegistry::particleSystems(), this, registrySlot);
}

void ParticleSystem::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::particleSystems(), registrySlot);
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

void ParticleSystem::Play(bool withChildren) {
    // Playing a system that is already playing keeps its cycle time and fractional emission; only
    // a start from stopped resets them.
    if (!playing_) {
        time_ = 0;
        emitDebt_ = 0;
    }
    playing_ = true;
    if (withChildren)
        for (ParticleSystem* c : GetComponentsInChildren<ParticleSystem>(true))
            if (c != this)
                c->Play(false);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    playing_ = false;
    if (clear)
        particles_.clear();
    if (withChildren)
        for (ParticleSystem* c : GetComponentsInChildren<ParticleSystem>(true))
            if (c != this)
                c->Stop(false, clear);
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren)
        for (ParticleSystem* c : GetComponentsInChildren<ParticleSystem>(true))
            if (c != this)
                c->Clear(false);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    for (int i = 0; i < count; ++i) Spawn(&params);
}

void ParticleSystem::Spawn(const EmitParams* p) {
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles))
        return;
    const Transform* t = transform();
    // Direction inside the cone, uniform over the cap.
    const float cosMax = std::cos(Mathf::Clamp(shapeAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
    // At a shapeAngle of 90, cosMax is 0 and cz runs from 1 down to 0, a half sphere; at 0 each
    // direction is straight along z.
    const float cz = 1 - Random01() * (1 - cosMax);
    const float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    const float phi = Random01() * 2 * Mathf::PI;
    const Vector3 localDir(sz * std::cos(phi), sz * std::sin(phi), cz);
    // The square root spreads starts evenly over the disc's area; a plain random radius would
    // crowd the centre.
    const float r = shapeRadius * std::sqrt(Random01());
    const float phi2 = Random01() * 2 * Mathf::PI;
    Particle q;
    q.position = p && p->position ? *p->position
                                  : t->TransformPoint(Vector3(r * std::cos(phi2), r * std::sin(phi2), 0));
    q.velocity = p && p->velocity ? *p->velocity : t->TransformDirection(localDir) * startSpeed;
    q.size = p && p->startSize ? *p->startSize : startSize;
    q.lifetime = p && p->startLifetime ? *p->startLifetime : startLifetime;
    q.color = p && p->startColor ? *p->startColor : startColor;
    if (q.lifetime <= 0)
        return;
    q.remaining = q.lifetime;
    particles_.push_back(q);
}

void ParticleSystem::Simulate(float dt) {
    // An idle system (nothing alive, not emitting) has nothing to move: most of a car's are, most of
    // the time.
    if (dt <= 0 || (particles_.empty() && !playing_))
        return;
    const Vector3 g = Vector3(0, -9.81f, 0) * gravityModifier;
    // Exponential decay makes the damping independent of step size: two half steps multiply to the
    // same factor as one whole step.
    const float damp = drag > 0 ? std::exp(-drag * dt) : 1.0f;
    for (Particle& q : particles_) {
        q.velocity = (q.velocity + g * dt) * damp;
        q.position += q.velocity * dt;
        q.remaining -= dt;
    }
    // Expired particles go before emission, so their places under maxParticles are free for this
    // step's new ones.
    std::erase_if(particles_, [](const Particle& q) { return q.remaining <= 0; });

    if (!playing_)
        return;
    time_ += dt;
    // Carries the fraction of a particle between steps: at rate 10 and dt 0.25 the debt is 2.5, so
    // 2 are emitted and 0.5 stays, and the next step emits 3.
    emitDebt_ += emissionRate * dt;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    // Checked after emitting, so the step that reaches the duration still emits its share.
    if (!looping && time_ >= duration)
        playing_ = false;
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::ParticleSystem)
