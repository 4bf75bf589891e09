#include "src/foundation/VectorExtentions.h"

#include <cmath>

namespace curbside {

using engine::Vector3;

Vector3 VectorExtentions::ZeroHeight(Vector3 vector) {
    return {vector.x, 0.0f, vector.z};
}

Vector3 VectorExtentions::SuperSmoothLerp(Vector3 currentPos, Vector3 targetOldPos, Vector3 targetCurrentPos,
                                          float time, float speed) {
    const float k = time * speed;
    if (k == 0.0f) {
        // No time passed (a paused game): the formula tends to the current position; dividing by zero
        // would poison the position with NaN instead.
        return currentPos;
    }
    const Vector3 f = (targetCurrentPos - targetOldPos) / k;
    return targetCurrentPos - f + (currentPos - targetOldPos + f) * std::exp(-k);
}

}  // namespace curbside
