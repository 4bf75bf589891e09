#pragma once
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace curbside {

// A level's driving line as the road follows it: a Catmull–Rom curve through the waypoints, with the
// same control points and fraction an open AI path uses, so a driver following the path stays on the
// built road. Heights go through the points' heights without overshooting (a monotone cubic), so
// a level stretch stays level. The curve is sampled about every metre; distances are measured along
// those samples.
class LevelLine {
public:
    struct Sample {
        engine::Vector3 position;  ///< world (m)
        engine::Vector3 forward;   ///< unit, horizontal
        engine::Vector3 right;     ///< unit, horizontal
        float width = 0.0f;        ///< road width (m)
        float distance = 0.0f;     ///< along the line from its first point (m)
    };
    // A pose along the line.
    struct Pose {
        engine::Vector3 position;
        engine::Quaternion rotation;
        engine::Vector3 forward;
        engine::Vector3 right;
        float width = 0.0f;
    };

    LevelLine() = default;
    // `widths` has one entry per point. Fewer than two points give an empty line.
    LevelLine(const std::vector<engine::Vector3>& points, const std::vector<float>& widths,
              float sampleSpacing = 1.0f);

    bool empty() const { return samples_.size() < 2; }
    float Length() const { return samples_.empty() ? 0.0f : samples_.back().distance; }
    const std::vector<Sample>& samples() const { return samples_; }
    // Distance along the line of each waypoint.
    const std::vector<float>& pointDistances() const { return pointDistances_; }

    // The pose at `distance` (clamped to the line), moved `offset` to the right.
    Pose PoseAt(float distance, float offset = 0.0f) const;
    // The closest point of the line to `p` in the horizontal plane: its distance along the line and
    // the horizontal gap from the centre (m).
    void Nearest(engine::Vector3 p, float& distanceAlong, float& gap) const;

    // The spline itself: uniform Catmull–Rom through P1 (t = 0) and P2 (t = 1).
    static engine::Vector3 CatmullRom(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                      engine::Vector3 p3, float t);

private:
    std::vector<Sample> samples_;
    std::vector<float> pointDistances_;
};

}  // namespace curbside
