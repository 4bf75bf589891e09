#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Joint;
class Rigidbody;
struct PhysicsWorldImpl;

// The one simulated world, shared by every loaded scene. A fixed step runs, in order:
//   1. pre-step listeners (wheel colliders), in the order they were added
//   2. scene → world sync: new, changed and moved bodies and colliders; accumulated forces
//   3. one Bullet step of exactly dt (no sub-stepping, no interpolation)
//   4. world → scene sync: body poses written to their transforms, kinematic moves land
//   5. joint breaks (OnJointBreak), trigger and collision callbacks (Enter/Stay/Exit)
class PhysicsWorld {
public:
    static PhysicsWorld& Instance();

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Step(float dt);

    PhysicsSettings& settings() { return settings_; }
    const PhysicsSettings& settings() const { return settings_; }
    // Applies changed settings (gravity, layer matrix) to everything already in the world.
    void ApplySettings();
    // Back to default settings (tests).
    void ResetSettings();

    // Listeners run at the start of every step with the step's dt, before the world moves. What a
    // listener changes in the scene (a transform, a collider) reaches the world in that same step.
    // A listener that only reads poses, casts and adds forces may say so with `movesScene` false:
    // while every listener says so, the step brings the world up to date with the scene once,
    // before them, and their queries share that instead of another walk of every collider after.
    using PreStepListener = std::function<void(float dt)>;
    using ListenerToken = uint64_t;
    ListenerToken AddPreStepListener(PreStepListener listener, bool movesScene = true);
    void RemovePreStepListener(ListenerToken token);

    // Nearest hit along a ray. `direction` need not be unit length (it is normalised here; a zero
    // direction hits nothing). Only colliders whose layer bit is set in `layerMask` count.
    // `ignore`, when given, is a body whose colliders the ray passes through (a wheel's own car).
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                 uint32_t layerMask = 0xFFFFFFFFu,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                 const Rigidbody* ignore = nullptr);
    // Nearest hit along a ray among colliders that belong to no body (walls, ground, kerbs; no
    // triggers): bodies on the way are passed over without testing their shapes.
    bool RaycastStatic(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                       uint32_t layerMask);
    // Every hit along a ray, up to the buffer's size, in no particular order. Returns the count.
    int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> hits,
                        float maxDistance = 1e30f, uint32_t layerMask = 0xFFFFFFFFu,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        const Rigidbody* ignore = nullptr);

    // Several short rays that lie close together (a vehicle's suspension casts) at once: for each,
    // `got` and `hits` say what Raycast with the same arguments would, but the broadphase is walked
    // once for all of them. Up to 16 rays share a walk.
    struct NearbyRay {
        Vector3 origin, direction;
        float maxDistance = 1e30f;
        uint32_t layerMask = 0xFFFFFFFFu;
    };
    void RaycastNearby(std::span<const NearbyRay> rays, std::span<RaycastHit> hits, std::span<bool> got,
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                       const Rigidbody* ignore = nullptr);

    // Brings the Bullet world up to date with the scene (run by Step and by queries).
    void SyncFromScene();

    // A run of queries during which the caller moves nothing: the world is synced once when the
    // outermost batch begins and the queries inside skip their own sync. The wheels cast hundreds
    // of rays per step, and a full sync before each made the step grow with the square of the
    // scene. Batches nest.
    void BeginQueryBatch();
    void EndQueryBatch();
    class QueryBatch {
    public:
        explicit QueryBatch(PhysicsWorld& w) : world_(w) { world_.BeginQueryBatch(); }
        ~QueryBatch() { world_.EndQueryBatch(); }
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;

    private:
        PhysicsWorld& world_;
    };

    // Number of fixed steps run so far.
    uint64_t stepCount() const { return stepCount_; }
    // How often a body went non-finite (or absurdly far or fast) in a step and was put back at its
    // last good pose, at rest; each body is logged the first time.
    uint64_t divergedBodies() const;

    // --- registration by the components ---
    void Register(Rigidbody* body);
    void Unregister(Rigidbody* body);
    void Register(Collider* collider);
    void Unregister(Collider* collider);
    void Register(Joint* joint);
    void Unregister(Joint* joint);

    PhysicsWorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<PhysicsWorldImpl> impl_;
    PhysicsSettings settings_;
    uint64_t stepCount_ = 0;
    struct Listener {
        ListenerToken token;
        PreStepListener fn;
        bool movesScene = true;
    };
    std::vector<Listener> listeners_;
    std::vector<Listener> addedDuringStep_;  // joined after the walk
    ListenerToken nextToken_ = 1;
    bool inListeners_ = false;
    int queryBatchDepth_ = 0;
};

}  // namespace engine
