/*
 * Answers the mobile-mode question from the platform layer, without consulting the designers'
 * fields.
 */
#include "src/foundation/GameSettings.h"

#include "engine/platform/Platform.h"

namespace curbside {

bool GameSettings::IsMobilePlatform() const {
    return engine::Platform::IsMobile();
}

}  // namespace curbside
