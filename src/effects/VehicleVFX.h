#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/RandomStream.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

namespace curbside {

class VehicleController;
class Wheel;

// One impact effect: played for hits on these layers whose measure lies in [min, max).
struct CollissionParticles {
    engine::Ref<engine::ParticleSystem> Particles;
    std::int32_t CollisionLayer = 0;     ///< layer mask
    float MinMagnitudeCollision = 0.0f;  ///< m/s
    float MaxMagnitudeCollision = 0.0f;  ///< m/s
    ENGINE_FIELDS(Particles, CollisionLayer, MinMagnitudeCollision, MaxMagnitudeCollision)
};

// What a vehicle leaves on the road and in the air: a skid mark behind every sliding wheel, particles
// from each wheel by the surface under it and whether it slips (smoke on asphalt, dust on sand and
// gravel), and an impact burst where it hits something (sparks on a scrape).
//
// Skid marks are trails from a pool per vehicle with no fixed size: a sliding wheel takes one (or a
// new copy of TrailRef), drags it along, and lets it go when the slide ends; the mark stays where it
// was drawn and returns to the pool once it has faded. Wheel particles go into the surface's shared
// particle systems (the ground configurations'), so their budget is each system's maxParticles.
class VehicleVFX : public engine::Behaviour {
public:
    float MinTimeBetweenCollisions = 0.1f;  ///< s between two impact effects
    engine::Ref<engine::ParticleSystem> DefaultCollisionParticles;  ///< when no entry matches
    std::vector<CollissionParticles> CollisionParticlesList;        ///< by layer and impact speed
    engine::Ref<engine::TrailRenderer> TrailRef;                     ///< template of the skid marks; required

    ENGINE_FIELDS(MinTimeBetweenCollisions, DefaultCollisionParticles, CollisionParticlesList, TrailRef)

    static constexpr float OffsetHitHeightForTrail = 0.05f;  ///< m of a mark above the wheel's lowest point

    // The mark the wheel is drawing now, or null.
    engine::TrailRenderer* ActiveTrail(const Wheel* wheel) const;
    int FreeTrailCount() const { return static_cast<int>(FreeTrails.size()); }
    // Every mark this vehicle made so far (drawing, fading or free).
    int TrailCount() const { return trailsMade_; }
    engine::Transform* ParentForEffects() const { return parentForEffects_.get(); }
    float LastCollisionTime() const { return lastCollisionTime_; }

    void UpdateTrail(Wheel& wheel, bool hasSlip);
    engine::TrailRenderer* GetTrail(engine::Vector3 startPos);
    void SetTrailAsFree(engine::TrailRenderer* trail);
    void ResetAllTrails();
    void CollisionStay(VehicleController* vehicle, const engine::Collision& collision);
    void PlayCollisionParticles(VehicleController* vehicle, const engine::Collision& collision);
    engine::ParticleSystem* GetParticlesForCollision(int layer, float collisionMagnitude);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

protected:
    // False when the creation step failed (no vehicle): the component has disabled itself.
    bool Ready() const { return ready_; }
    VehicleController* Vehicle() const { return vehicle_.get(); }
    engine::Routine WaitVisibleTrail(engine::Ref<engine::TrailRenderer> trail);

private:
    void EmitGroundParticles(Wheel& wheel, bool hasSlip, float r);

    struct WheelTrail {
        engine::Ref<Wheel> wheel;
        engine::Ref<engine::TrailRenderer> trail;
    };
    engine::Ref<VehicleController> vehicle_;
    std::vector<WheelTrail> ActiveTrails;  ///< in the vehicle's wheel order
    std::deque<engine::Ref<engine::TrailRenderer>> FreeTrails;
    engine::Ref<engine::Transform> parentForEffects_;
    static engine::Ref<engine::Transform> EffectsHolder;
    // The effects draw from their own stream, so whether a car has effects never changes what the
    // game's random numbers (backfires, failed starts) come out as.
    engine::RandomStream random_;
    float lastCollisionTime_ = 0.0f;
    int trailsMade_ = 0;
    bool ready_ = false;
};

}  // namespace curbside
