/*
 * Loads the service settings asset by name; callers check the result for null.
 */
#include "src/services/ServicesSettings.h"

#include "engine/core/Assets.h"

namespace curbside {

std::shared_ptr<const ServicesSettings> ServicesSettings::Get() {
    return engine::Assets::Load<ServicesSettings>("ServicesSettings");
}

}  // namespace curbside
