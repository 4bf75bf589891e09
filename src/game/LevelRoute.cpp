/*
 * Registers the waypoint component, which holds data and adds no behaviour.
 */
#include "src/game/LevelRoute.h"

#include "engine/core/ComponentRegistry.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(LevelRoute)

}  // namespace curbside
