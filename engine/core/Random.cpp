/*
 * Holds the one stream that Random's static functions share, created on first use.
 */
#include "engine/core/Random.h"

namespace engine {

RandomStream& Random::global() {
    static RandomStream stream;
    return stream;
}

}  // namespace engine
