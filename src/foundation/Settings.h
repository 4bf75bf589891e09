#pragma once
#include <memory>

#include "engine/core/AssetField.h"
#include "engine/core/Reflection.h"
#include "src/foundation/GameSettings.h"
#include "src/foundation/ResourcesSettings.h"

namespace curbside {

// The root settings asset, loaded by the name "Settings"; reach it through B.
struct Settings {
    std::shared_ptr<curbside::GameSettings> GameSettings;
    std::shared_ptr<curbside::ResourcesSettings> ResourcesSettings;

    ENGINE_FIELDS(GameSettings, ResourcesSettings)
};

}  // namespace curbside
