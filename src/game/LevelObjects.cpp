/*
 * Builds a level's content under its own transform when woken, at most once and not before a level
 * is set.
 */
#include "src/game/LevelObjects.h"

#include "engine/core/GameObject.h"
#include "src/game/LevelBuilder.h"
#include "src/game/LevelFile.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(LevelObjects)

void LevelObjects::Awake() {
    if (built_ || !level_)
        return;
    built_ = true;
    LevelBuilder::BuildContent(*level_, transform());
}

}  // namespace curbside
