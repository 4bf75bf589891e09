/*
 * Checks a complete layer description before touching the world, then replaces the shared settings
 * and applies them. The overload taking a name loads the asset and hands it to the checking one,
 * so a failed load or check returns false and leaves the current settings as they were.
 */
#include "engine/physics/PhysicsLayers.h"

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Matching is exact and the first of duplicate names wins.
int PhysicsLayers::LayerIndex(const std::string& name) const {
    for (std::size_t i = 0; i < LayerNames.size() && i < PhysicsSettings::kLayerCount; ++i)
        if (LayerNames[i] == name)
            return static_cast<int>(i);
    return -1;
}

bool ApplyPhysicsLayers(const PhysicsLayers& layers) {
    if (layers.LayerNames.size() > PhysicsSettings::kLayerCount) {
        Log::Error("Physics layers: {0} layer names, at most {1}", layers.LayerNames.size(),
                   PhysicsSettings::kLayerCount);
        return false;
    }
    for (const auto& pair : layers.IgnoredPairs)
        for (int layer : pair)
            if (layer < 0 || layer >= PhysicsSettings::kLayerCount) {
                Log::Error("Physics layers: ignored pair names layer {0}, outside 0…31", layer);
                return false;
            }
    // Gravity of 1e30 overflows every force sum in the first step. 1000 m/s² is a hundred Earths.
    const Vector3 g = layers.Gravity;
    // The finite test is needed for NaN, which would pass the size comparison.
    for (float c : {g.x, g.y, g.z})
        if (!std::isfinite(c) || std::fabs(c) > 1000.0f) {
            Log::Error("Physics layers: Gravity [{0}, {1}, {2}] is outside the accepted -1000 … 1000 m/s² per axis",
                       g.x, g.y, g.z);
            return false;
        }
    // Starts from default settings, so pairs ignored earlier are replaced, not added to.
    PhysicsSettings settings;
    settings.gravity = layers.Gravity;
    settings.queriesHitTriggers = layers.QueriesHitTriggers;
    for (const auto& pair : layers.IgnoredPairs) settings.IgnoreLayerCollision(pair[0], pair[1]);
    Physics::settings() = settings;
    PhysicsWorld::Instance().ApplySettings();
    return true;
}

bool ApplyPhysicsLayers(const std::string& assetName) {
    auto layers = Assets::Load<PhysicsLayers>(assetName);
    // A failed load gives a null result and stops here before it is dereferenced.
    return layers && ApplyPhysicsLayers(*layers);
}

}  // namespace engine
