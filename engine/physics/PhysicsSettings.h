#pragma once
#include <array>
#include <cstdint>

#include "engine/math/Vector3.h"

namespace engine {

// World-wide physics settings. The game's Settings asset fills these at start-up.
struct PhysicsSettings {
    static constexpr int kLayerCount = 32;

    Vector3 gravity{0.0f, -9.81f, 0.0f};  ///< m/s²
    bool queriesHitTriggers = true;       ///< ray casts report triggers unless told otherwise
    // Row i, bit j: layers i and j touch. Symmetric; every pair touches by default.
    std::array<uint32_t, kLayerCount> layerCollisionMasks;

    PhysicsSettings() { layerCollisionMasks.fill(0xFFFFFFFFu); }

    bool GetIgnoreLayerCollision(int a, int b) const {
        if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
            return false;
        return (layerCollisionMasks[a] & (1u << b)) == 0;
    }
    void IgnoreLayerCollision(int a, int b, bool ignore = true) {
        if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
            return;
        if (ignore) {
            layerCollisionMasks[a] &= ~(1u << b);
            layerCollisionMasks[b] &= ~(1u << a);
        } else {
            layerCollisionMasks[a] |= 1u << b;
            layerCollisionMasks[b] |= 1u << a;
        }
    }
    // Mask of the layers that layer `layer` touches.
    uint32_t GetLayerCollisionMask(int layer) const {
        return layer >= 0 && layer < kLayerCount ? layerCollisionMasks[layer] : 0u;
    }
};

}  // namespace engine
