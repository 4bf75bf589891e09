/*
 * Registers AITrigger as a component; its members are defined inline.
 */
#include "src/ai/AITrigger.h"

#include "engine/core/ComponentRegistry.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(AITrigger)

}  // namespace curbside
