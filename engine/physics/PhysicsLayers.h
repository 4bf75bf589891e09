#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"

namespace engine {

// The designer's side of the world settings: what the 32 layers are called and which pairs of them
// never touch. Loaded from content/PhysicsLayers.json at start-up and copied into PhysicsSettings.
struct PhysicsLayers {
    Vector3 Gravity{0.0f, -9.81f, 0.0f};  ///< m/s²
    bool QueriesHitTriggers = true;       ///< ray casts report triggers unless a caller says otherwise
    std::vector<std::string> LayerNames;  ///< index = layer; for designers and masks by name
    std::vector<std::array<int, 2>> IgnoredPairs;  ///< layer pairs that never collide

    ENGINE_FIELDS(Gravity, QueriesHitTriggers, LayerNames, IgnoredPairs)

    // The layer's index by name, or -1.
    int LayerIndex(const std::string& name) const;
};

// Loads the named asset and applies it to the world; false (with an error logged by the store or here)
// when it is missing or holds a layer outside 0…31, in which case the defaults stay.
bool ApplyPhysicsLayers(const std::string& assetName = "PhysicsLayers");
bool ApplyPhysicsLayers(const PhysicsLayers& layers);

}  // namespace engine
