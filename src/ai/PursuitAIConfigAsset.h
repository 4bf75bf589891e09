#pragma once
#include "src/ai/BaseAIConfigAsset.h"
#include "src/ai/PursuitAIConfig.h"

namespace curbside {

// The settings asset of a pursuit driver: the shared driver settings (whose four look-ahead values a
// pursuer reads as prediction times in seconds) and the pursuit settings.
class PursuitAIConfigAsset : public BaseAIConfigAsset {
public:
    curbside::PursuitAIConfig PursuitAIConfig;

    ENGINE_FIELDS_WITH_BASE(BaseAIConfigAsset, PursuitAIConfig)
};

}  // namespace curbside
