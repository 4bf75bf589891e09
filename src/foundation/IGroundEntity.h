#pragma once
#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"
#include "src/foundation/GroundConfig.h"

namespace curbside {

// Placed on a ground object to say which surface a wheel touching it stands on.
class IGroundEntity : public engine::Behaviour {
public:
    // The config that applies at a world position (metres) on this object.
    virtual GroundConfigPtr GetGroundConfig(engine::Vector3 position) = 0;
};

}  // namespace curbside
