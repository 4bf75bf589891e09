#pragma once
#include "engine/core/Reflection.h"

namespace curbside {

// How loud and long the shards of a breaking pane or lamp sound.
enum class GlassShardsType { None = 0, Easy = 1, Medium = 2, Hard = 3 };
ENGINE_ENUM_NAMES(GlassShardsType, None, Easy, Medium, Hard)

}  // namespace curbside
