#pragma once
#include "engine/math/Vector3.h"

namespace curbside {

class VectorExtentions {
public:
    VectorExtentions() = delete;

    // The vector flattened onto the ground plane (y = 0).
    static engine::Vector3 ZeroHeight(engine::Vector3 vector);

    // Follows a moving target without lagging behind its motion: the target's own velocity over the
    // step is extrapolated and the remaining gap decays by e^(-time * speed).
    static engine::Vector3 SuperSmoothLerp(engine::Vector3 currentPos, engine::Vector3 targetOldPos,
                                           engine::Vector3 targetCurrentPos, float time, float speed);
};

}  // namespace curbside
