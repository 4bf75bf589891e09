#pragma once
#include <deque>

#include "engine/core/Reflection.h"
#include "engine/math/Color.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class TrailAlignment {
    View,    ///< the ribbon turns to face the camera
    Ground,  ///< the ribbon lies flat (skid marks)
};
ENGINE_ENUM_NAMES(TrailAlignment, View, Ground)

// A ribbon along the path its object moved through. A new point is laid whenever the object has moved
// minVertexDistance since the last one; every point lives `time` seconds, fading from the start
// colour to the end colour (and to transparent) as it ages. While not emitting, the ribbon stops
// growing but the points already laid stay until they expire.
class TrailRenderer : public Renderer {
public:
    struct Point {
        Vector3 position;
        float birth;  ///< game time (s)
    };

    float time = 5.0f;        ///< lifetime of a point (s)
    float startWidth = 0.3f;  ///< m, at the newest point
    float endWidth = 0.3f;    ///< m, at the oldest
    Color startColor = Color::white();
    Color endColor = Color(1, 1, 1, 0);
    float minVertexDistance = 0.1f;  ///< m
    bool emitting = true;
    TrailAlignment alignment = TrailAlignment::View;
    ENGINE_FIELDS_WITH_BASE(Renderer, time, startWidth, endWidth, startColor, endColor, minVertexDistance,
                            emitting, alignment)

    // Drops every point.
    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    const std::deque<Point>& points() const { return points_; }

    // Lays a point if the object moved far enough and drops expired ones. The renderer calls it once
    // per frame before drawing; tests call it with their own clock.
    void Sample(float now);

protected:
    bool LocalBounds(Bounds& out) const override;

public:
    Bounds bounds() const override;

private:
    std::deque<Point> points_;
};

}  // namespace engine
