#pragma once
#include "src/ai/BaseAIConfigAsset.h"
#include "src/ai/DriftAIConfig.h"

namespace curbside {

// The settings asset of a drift driver: the shared driver settings and the drift settings.
class DriftAIConfigAsset : public BaseAIConfigAsset {
public:
    curbside::DriftAIConfig DriftAIConfig;

    ENGINE_FIELDS_WITH_BASE(BaseAIConfigAsset, DriftAIConfig)
};

}  // namespace curbside
