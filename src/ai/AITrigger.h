#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace curbside {

// A trigger volume on the track that may switch on the boost of an AI driver entering it.
class AITrigger : public engine::Behaviour {
public:
    float BoostProbability = 0.0f;  ///< 0 … 1, chance that a driver entering switches its boost on

    ENGINE_FIELDS(BoostProbability)

    bool Boost() const { return BoostProbability > 0.0f; }
};

}  // namespace curbside
