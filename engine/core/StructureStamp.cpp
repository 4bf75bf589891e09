#include "engine/core/StructureStamp.h"

namespace engine {

// Starts at 1, so a cache that saw 0 is stale from the start.
std::atomic<std::uint64_t> StructureStamp::current_{1};

}  // namespace engine
