#include "engine/physics/TyreModel.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/TyreLanes.h"

namespace engine::tyre {

float ArcTangent(float x) {
    return lanes::ArcTangent(lanes::Splat(x))[0];
}

float CrownDistance(float lineDistance, float cosLean, float crownRadius) {
    const float c = std::max(cosLean, kMinCrownCos);
    return lineDistance - crownRadius * (1.0f / c - 1.0f);
}

float WheelInertia(float mass, float radius) {
    return std::max(0.5f * mass * radius * radius, 1e-4f);
}

float SuspensionForce(const JointSpring& spring, float suspensionDistance, float compression,
                      float compressionSpeed, float sprungMass, float gravityAlong, float dt) {
    float target = std::clamp(spring.targetPosition, 0.0f, 1.0f) * suspensionDistance;
    float force = sprungMass * gravityAlong + spring.spring * (compression - target);
    float damping = spring.damper * compressionSpeed;
    if (dt > 0.0f && sprungMass > 0.0f) {
        float stop = sprungMass * std::fabs(compressionSpeed) / dt;
        damping = std::clamp(damping, -stop, stop);
    }
    return std::max(force + damping, 0.0f);
}

void SprungMasses(std::span<const Vector2> positions, float totalMass, std::span<float> masses) {
    size_t n = std::min(positions.size(), masses.size());
    if (n == 0)
        return;
    // Least-norm masses m with Σm = M, Σm·x = 0, Σm·y = 0: m = Aᵀ(AAᵀ)⁻¹b with A's rows 1, x, y.
    // The small ridge on the moment rows lets wheels in a line (a bike) or a single wheel through.
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        double x = positions[i].x, y = positions[i].y;
        sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
    }
    double ridge = 1e-6 * (1.0 + sxx + syy);
    double a[3][3] = {{double(n), sx, sy}, {sx, sxx + ridge, sxy}, {sy, sxy, syy + ridge}};
    // Solve a·lambda = (M, 0, 0) by Cramer's rule.
    auto det3 = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    double d = det3(a);
    double lambda[3] = {totalMass / double(n), 0.0, 0.0};
    if (std::fabs(d) > 1e-12) {
        for (int c = 0; c < 3; ++c) {
            double m[3][3];
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) m[r][k] = a[r][k];
            m[0][c] = totalMass, m[1][c] = 0.0, m[2][c] = 0.0;
            lambda[c] = det3(m) / d;
        }
    }
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        double m = lambda[0] + lambda[1] * positions[i].x + lambda[2] * positions[i].y;
        masses[i] = float(std::max(m, 0.0));
        sum += masses[i];
    }
    // A centre of mass outside the wheels gives negative shares; keep the total after dropping them.
    for (size_t i = 0; i < n; ++i)
        masses[i] = sum > 0 ? float(masses[i] * totalMass / sum) : totalMass / float(n);
}

}  // namespace engine::tyre
