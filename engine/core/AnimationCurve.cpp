#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// Unweighted segment: cubic Hermite on the normalised parameter u in [0, 1], tangents scaled by dt.
float Hermite(const Keyframe& k0, const Keyframe& k1, float u, float dt) {
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1;
    float h10 = u3 - 2 * u2 + u;
    float h01 = -2 * u3 + 3 * u2;
    float h11 = u3 - u2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

float Bezier(float p0, float p1, float p2, float p3, float s) {
    float r = 1 - s;
    return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

// Weighted segment: a cubic Bézier in (time, value). The control points sit w0·dt after the left key
// along its out-tangent and w1·dt before the right key along its in-tangent. With weights in [0, 1] the
// time coordinate is monotonic in the Bézier parameter, so the parameter for a given time is unique;
// Newton's method finds it quickly and bisection keeps it inside the bracket.
float WeightedBezier(const Keyframe& k0, const Keyframe& k1, float u, float dt) {
    float w0 = std::clamp(k0.outWeighted() ? k0.outWeight : Keyframe::kDefaultWeight, 0.0f, 1.0f);
    float w1 = std::clamp(k1.inWeighted() ? k1.inWeight : Keyframe::kDefaultWeight, 0.0f, 1.0f);
    // Normalised time coordinates of the four control points: 0, w0, 1 - w1, 1.
    float x1 = w0, x2 = 1 - w1;
    float y0 = k0.value, y3 = k1.value;
    float y1 = y0 + w0 * dt * k0.outTangent;
    float y2 = y3 - w1 * dt * k1.inTangent;

    float lo = 0, hi = 1, s = u;
    for (int i = 0; i < 32; ++i) {
        float x = Bezier(0, x1, x2, 1, s) - u;
        if (std::fabs(x) < 1e-7f)
            break;
        if (x < 0)
            lo = s;
        else
            hi = s;
        float r = 1 - s;
        float dx = 3 * (r * r * x1 + 2 * r * s * (x2 - x1) + s * s * (1 - x2));
        float next = dx > 1e-6f ? s - x / dx : -1.0f;
        s = (next > lo && next < hi) ? next : 0.5f * (lo + hi);
    }
    return Bezier(y0, y1, y2, y3, s);
}

float Segment(const Keyframe& k0, const Keyframe& k1, float time) {
    float dt = k1.time - k0.time;
    if (!(dt > 0))
        return k0.value;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent))
        return k0.value;  // stepped
    float u = (time - k0.time) / dt;
    if (k0.outWeighted() || k1.inWeighted())
        return WeightedBezier(k0, k1, u, dt);
    return Hermite(k0, k1, u, dt);
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    SetKeys(std::vector<Keyframe>(keys));
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve{Keyframe(timeStart, value, 0, 0), Keyframe(timeEnd, value, 0, 0)};
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd)
        return AnimationCurve{Keyframe(timeStart, valueStart)};
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve{Keyframe(timeStart, valueStart, 0, slope), Keyframe(timeEnd, valueEnd, slope, 0)};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd)
        return AnimationCurve{Keyframe(timeStart, valueStart)};
    return AnimationCurve{Keyframe(timeStart, valueStart, 0, 0), Keyframe(timeEnd, valueEnd, 0, 0)};
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), ByTime);
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
               keys.end());
    keys_ = std::move(keys);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty())
        return 0.0f;
    if (std::isnan(time))
        return keys_.front().value;
    if (time <= keys_.front().time)
        return keys_.front().value;
    if (time >= keys_.back().time)
        return keys_.back().value;
    // First key strictly after time; the segment starts one before it.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    return Segment(*(it - 1), *it, time);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key, ByTime);
    if (it != keys_.end() && it->time == key.time)
        return -1;
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length())
        return -1;
    Keyframe moved = key;
    for (int i = 0; i < length(); ++i) {
        if (i != index && keys_[static_cast<std::size_t>(i)].time == key.time) {
            moved.time = keys_[static_cast<std::size_t>(index)].time;
            break;
        }
    }
    keys_.erase(keys_.begin() + index);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), moved, ByTime);
    it = keys_.insert(it, moved);
    return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length())
        return;
    keys_.erase(keys_.begin() + index);
}

}  // namespace engine
