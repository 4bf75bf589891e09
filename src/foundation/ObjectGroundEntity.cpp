/*
 * Answers the surface query with the config of the object's single type, whatever the position
 * touched.
 */
#include "src/foundation/ObjectGroundEntity.h"

#include "src/foundation/GroundDetection.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(ObjectGroundEntity)

GroundConfigPtr ObjectGroundEntity::GetGroundConfig(engine::Vector3 position) {
    (void)position;
    return GroundDetection::GetGroundConfig(GroundType);
}

}  // namespace curbside
