#pragma once
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Template.h"
#include "src/foundation/Layer.h"
#include "src/foundation/MeasurementSystem.h"

namespace curbside {

class VehicleController;

// Game-wide settings that designers edit and the game only reads.
struct GameSettings {
    curbside::MeasurementSystem EnumMeasurementSystem =
        curbside::MeasurementSystem::KM;  ///< units of shown speeds
    Layer LayerForAiDetection;  ///< layer of every vehicle's AI-detection trigger; AI rays hit only it
    std::vector<engine::TemplateRef<VehicleController>> AvailableVehicles;  ///< cars the player can pick

    ENGINE_FIELDS(EnumMeasurementSystem, LayerForAiDetection, AvailableVehicles)

    // Phone or tablet behaviour (on-screen controls); on desktop builds switched on with --mobile.
    bool IsMobilePlatform() const;
};

}  // namespace curbside
