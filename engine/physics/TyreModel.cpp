#include "engine/physics/TyreModel.h"

#include <algorithm>
#include <cmath>

namespace engine::tyre {

float ForwardSlip(float surfaceSpeed, float forwardSpeed) {
    return (surfaceSpeed - forwardSpeed) / std::max(std::fabs(forwardSpeed), kLowSpeed);
}

float SidewaysSlip(float sidewaysSpeed, float forwardSpeed) {
    return std::atan2(sidewaysSpeed, std::max(std::fabs(forwardSpeed), kLowSpeed));
}

Vector2 CombinedForce(float forwardSlip, float sidewaysSlip, const WheelFrictionCurve& forward,
                      const WheelFrictionCurve& sideways) {
    float sx = forwardSlip / std::max(forward.extremumSlip, 1e-6f);
    float sy = sidewaysSlip / std::max(sideways.extremumSlip, 1e-6f);
    float rho = std::sqrt(sx * sx + sy * sy);
    if (rho < 1e-9f)
        return {0.0f, 0.0f};
    float fx = forward.Evaluate(rho * forward.extremumSlip) * (sx / rho);
    float fy = sideways.Evaluate(rho * sideways.extremumSlip) * (sy / rho);
    // The sideways force opposes the sideways slide.
    return {fx, -fy};
}

Vector2 ClampToEllipse(Vector2 force, float maxX, float maxY) {
    if (maxX <= 0.0f || maxY <= 0.0f) {
        return {maxX > 0.0f ? std::clamp(force.x, -maxX, maxX) : 0.0f,
                maxY > 0.0f ? std::clamp(force.y, -maxY, maxY) : 0.0f};
    }
    float ex = force.x / maxX, ey = force.y / maxY;
    float e = ex * ex + ey * ey;
    if (e <= 1.0f)
        return force;
    float k = 1.0f / std::sqrt(e);
    return {force.x * k, force.y * k};
}

float StaticGripWeight(float forwardSpeed, float surfaceSpeed, float sidewaysSpeed) {
    float u = std::max({std::fabs(forwardSpeed), std::fabs(surfaceSpeed), std::fabs(sidewaysSpeed)});
    return std::clamp(1.0f - u / kLowSpeed, 0.0f, 1.0f);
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
