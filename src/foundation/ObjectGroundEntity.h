#pragma once
#include "engine/core/Reflection.h"
#include "src/foundation/GroundType.h"
#include "src/foundation/IGroundEntity.h"

namespace curbside {

// One surface for the whole object (a road, a sand pit).
class ObjectGroundEntity : public IGroundEntity {
public:
    curbside::GroundType GroundType = curbside::GroundType::Default;

    ENGINE_FIELDS(GroundType)

    GroundConfigPtr GetGroundConfig(engine::Vector3 position) override;
};

}  // namespace curbside
