#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace curbside {

// Which breaking-glass sound a glass part makes: how loud and long its shards sound.
enum class GlassShardsType : std::int32_t { None = 0, Easy = 1, Medium = 2, Hard = 3 };
ENGINE_ENUM_NAMES(GlassShardsType, None, Easy, Medium, Hard)

}  // namespace curbside
