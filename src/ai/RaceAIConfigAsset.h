#pragma once
#include "src/ai/BaseAIConfigAsset.h"
#include "src/ai/RaceAIConfig.h"

namespace curbside {

// The settings asset of a race driver: the shared driver settings and the race settings.
class RaceAIConfigAsset : public BaseAIConfigAsset {
public:
    curbside::RaceAIConfig RaceAIConfig;

    ENGINE_FIELDS_WITH_BASE(BaseAIConfigAsset, RaceAIConfig)
};

}  // namespace curbside
