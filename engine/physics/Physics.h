/*
 * Forwards static calls to the one shared PhysicsWorld and keeps no state of its own. Setting
 * changes are written into the world's settings object first and then pushed on with
 * ApplySettings, while ray casts pass their arguments straight through and return the world's
 * answer.
 */
#pragma once
#include <cstdint>
#include <span>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Game-facing shortcuts to the shared physics world.
struct Physics {
    // Every layer but "Ignore Raycast" (layer 2): what a ray cast meets unless told otherwise.
    static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);

    // Hands out a mutable reference. A write through it alone does not call ApplySettings, so
    // follow it with that call as the setters below do.
    static PhysicsSettings& settings() { return PhysicsWorld::Instance().settings(); }
    static Vector3 gravity() { return settings().gravity; }
    static void SetGravity(Vector3 g) {
        settings().gravity = g;
        PhysicsWorld::Instance().ApplySettings();
    }
    // Passing false for ignore lets the two layers collide again.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true) {
        settings().IgnoreLayerCollision(a, b, ignore);
        PhysicsWorld::Instance().ApplySettings();
    }
    static bool GetIgnoreLayerCollision(int a, int b) { return settings().GetIgnoreLayerCollision(a, b); }

    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                        uint32_t layerMask = 0xFFFFFFFFu,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return PhysicsWorld::Instance().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    }
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = 1e30f,
                        uint32_t layerMask = 0xFFFFFFFFu,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        // The hit is filled in and dropped, so this form runs the same query as the one above.
        RaycastHit hit;
        return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    }
    // Meets only colliders without a body, and never triggers, which is why there is no trigger
    // argument.
    static bool RaycastStatic(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask = 0xFFFFFFFFu) {
        return PhysicsWorld::Instance().RaycastStatic(origin, direction, hit, maxDistance, layerMask);
    }
    // Returns how many entries of hits were filled. They come in the order the walk meets them,
    // not by distance, and once the span is full further hits are dropped, even nearer ones.
    static int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> hits,
                               float maxDistance = 1e30f, uint32_t layerMask = 0xFFFFFFFFu,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return PhysicsWorld::Instance().RaycastNonAlloc(origin, direction, hits, maxDistance, layerMask,
                                                        triggers);
    }
};

}  // namespace engine
