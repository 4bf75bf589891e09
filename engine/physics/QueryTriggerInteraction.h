#pragma once

namespace engine {

// Whether a query (ray cast) reports trigger colliders. UseGlobal follows
// PhysicsSettings::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

}  // namespace engine
