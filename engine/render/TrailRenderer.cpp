/*
 * Records the trail's points and computes their world bounds. Points enter at the back and expire
 * from the front, so the deque stays in order of age.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace engine {

void TrailRenderer::Sample(float now) {
    while (!points_.empty() && now - points_.front().birth >= time) points_.pop_front();
    if (!emitting)
        return;
    // Old points go first, so a trail that has fully expired starts afresh here even if the object
    // stands still.
    const Vector3 p = transform()->position();
    if (points_.empty() ||
        (p - points_.back().position).sqrMagnitude() >= minVertexDistance * minVertexDistance)
        points_.push_back({p, now});
}

bool TrailRenderer::LocalBounds(Bounds& out) const {
    (void)out;
    // No local box is offered because the points are in world space; bounds() is built from them
    // directly.
    return false;
}

Bounds TrailRenderer::bounds() const {
    if (points_.empty())
        return Bounds(transform()->position(), Vector3::zero());
    Bounds b(points_.front().position, Vector3::zero());
    for (const Point& p : points_) b.Encapsulate(p.position);
    b.Expand(std::max(startWidth, endWidth));
    return b;
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::TrailRenderer)
