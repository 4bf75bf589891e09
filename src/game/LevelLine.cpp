/*
 * Samples a smooth curve through waypoints once, in the constructor, and answers queries from
 * those samples. Plan shape comes from the Catmull–Rom spline, height from a separate cubic, and
 * each sample stores its distance from the start. PoseAt goes from distance to pose by binary
 * search, and Nearest goes from a world point back to distance by scanning the stretches. Both
 * treat the line as straight between samples.
 */
#include "src/game/LevelLine.h"

#include <algorithm>
#include <cmath>

namespace curbside {

using engine::Vector3;

namespace {
Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }
}  // namespace

Vector3 LevelLine::CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// Refused input leaves samples_ empty, and the queries still answer: Length gives 0, PoseAt a
// default pose and Nearest a gap of 1e30.
LevelLine::LevelLine(const std::vector<Vector3>& points, const std::vector<float>& widths, float sampleSpacing) {
    const int n = static_cast<int>(points.size());
    if (n < 2 || widths.size() != points.size())
        return;
    // Heights follow a monotone curve through the points' heights rather than the spline's own y, which
    // overshoots: two points at the same height give a level road between them, never a dip below the
    // ground, and a ramp never rises above its top.
    std::vector<float> slope(static_cast<std::size_t>(n), 0.0f);
    for (int i = 1; i + 1 < n; ++i) {
        const float a = points[static_cast<std::size_t>(i)].y - points[static_cast<std::size_t>(i - 1)].y;
        const float b = points[static_cast<std::size_t>(i + 1)].y - points[static_cast<std::size_t>(i)].y;
        // The harmonic mean leans to the gentler side: rises of 2 and 4 give 2.67. At a peak, a
        // dip or a flat side the slope is 0, and the same test avoids dividing by zero. The end
        // points keep slope 0.
        slope[static_cast<std::size_t>(i)] = a * b > 0.0f ? 2.0f / (1.0f / a + 1.0f / b) : 0.0f;
    }
    std::vector<Vector3> positions;
    std::vector<float> sampleWidths;
    std::vector<int> pointSample;  // index of the sample at each waypoint
    for (int i = 0; i + 1 < n; ++i) {
        // Open path: the first and last waypoints stand in for the missing outer control points.
        const Vector3 p0 = points[static_cast<std::size_t>(std::max(i - 1, 0))];
        const Vector3 p1 = points[static_cast<std::size_t>(i)];
        const Vector3 p2 = points[static_cast<std::size_t>(i + 1)];
        const Vector3 p3 = points[static_cast<std::size_t>(std::min(i + 2, n - 1))];
        const float chord = (p2 - p1).magnitude();
        // Rounding up gives a 7.3 m chord 8 steps at 1 m spacing; at least one step keeps the
        // waypoint when two coincide.
        const int steps = std::max(1, static_cast<int>(std::ceil(chord / sampleSpacing)));
        pointSample.push_back(static_cast<int>(positions.size()));
        const float m1 = slope[static_cast<std::size_t>(i)], m2 = slope[static_cast<std::size_t>(i + 1)];
        // Stops short of t = 1, because the next stretch begins with that point. The last waypoint
        // is added after the loop, so none appears twice.
        for (int s = 0; s < steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            Vector3 at = CatmullRom(p0, p1, p2, p3, t);
            const float t2 = t * t, t3 = t2 * t;
            // A cubic Hermite curve replaces the spline's y. With equal heights and zero slopes it
            // stays at that height for every t.
            at.y = (2 * t3 - 3 * t2 + 1) * p1.y + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2.y + (t3 - t2) * m2;
            positions.push_back(at);
            sampleWidths.push_back(widths[static_cast<std::size_t>(i)] +
                                   (widths[static_cast<std::size_t>(i + 1)] - widths[static_cast<std::size_t>(i)]) * t);
        }
    }
    pointSample.push_back(static_cast<int>(positions.size()));
    positions.push_back(points.back());
    sampleWidths.push_back(widths.back());

    samples_.resize(positions.size());
    float distance = 0.0f;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Length is measured in space, so a climb counts, while the directions below are flattened
        // to the ground plane.
        if (i > 0)
            distance += (positions[i] - positions[i - 1]).magnitude();
        const Vector3 a = positions[i == 0 ? 0 : i - 1];
        const Vector3 b = positions[std::min(i + 1, positions.size() - 1)];
        Vector3 forward = Flat(b - a);
        // Where the neighbours coincide in plan there is no direction to take, so the previous
        // sample's is kept; samples are filled in order, so it is ready.
        forward = forward.sqrMagnitude() > 1e-8f ? forward.normalized()
                                                 : (i > 0 ? samples_[i - 1].forward : Vector3::forward());
        samples_[i] = {positions[i], forward, Vector3{forward.z, 0.0f, -forward.x}, sampleWidths[i], distance};
    }
    for (int s : pointSample) pointDistances_.push_back(samples_[static_cast<std::size_t>(s)].distance);
}

LevelLine::Pose LevelLine::PoseAt(float distance, float offset) const {
    Pose pose;
    if (samples_.empty())
        return pose;
    distance = std::clamp(distance, 0.0f, Length());
    auto it = std::lower_bound(samples_.begin(), samples_.end(), distance,
                               [](const Sample& s, float d) { return s.distance < d; });
    // `hi` is the first sample at or beyond the distance. With samples at 0, 1 and 2, a distance
    // of 1.25 lies between the second and third with t = 0.25. At 0 both indices are 0, and the
    // span test then gives t = 0.
    std::size_t hi = it == samples_.end() ? samples_.size() - 1 : static_cast<std::size_t>(it - samples_.begin());
    std::size_t lo = hi == 0 ? 0 : hi - 1;
    const Sample& a = samples_[lo];
    const Sample& b = samples_[hi];
    const float span = b.distance - a.distance;
    const float t = span > 1e-6f ? (distance - a.distance) / span : 0.0f;
    Vector3 forward = Vector3::LerpUnclamped(a.forward, b.forward, t);
    forward = forward.sqrMagnitude() > 1e-8f ? forward.normalized() : a.forward;
    pose.forward = forward;
    pose.right = {forward.z, 0.0f, -forward.x};
    pose.width = a.width + (b.width - a.width) * t;
    // The right vector is horizontal, so an offset moves the pose sideways without changing its
    // height.
    pose.position = Vector3::LerpUnclamped(a.position, b.position, t) + pose.right * offset;
    pose.rotation = engine::Quaternion::LookRotation(forward);
    return pose;
}

void LevelLine::Nearest(Vector3 p, float& distanceAlong, float& gap) const {
    distanceAlong = 0.0f;
    gap = 1e30f;
    for (std::size_t i = 0; i + 1 < samples_.size(); ++i) {
        const Vector3 a = Flat(samples_[i].position), b = Flat(samples_[i + 1].position);
        const Vector3 ab = b - a;
        const float len2 = ab.sqrMagnitude();
        const float t = len2 > 1e-8f ? std::clamp(Vector3::Dot(Flat(p) - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = (Flat(p) - (a + ab * t)).magnitude();
        // The strict comparison keeps the earliest of equal matches, so the shared point of a
        // closed line reports 0 and not the full length.
        if (d < gap) {
            gap = d;
            distanceAlong = samples_[i].distance + (samples_[i + 1].distance - samples_[i].distance) * t;
        }
    }
}

}  // namespace curbside
