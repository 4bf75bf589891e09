/*
 * Stateless arithmetic and text choices for the dashboard. Each function works from its arguments
 * and the constants of the struct, so nothing is remembered between calls. Values that move over
 * time, such as the tachometer share and an icon's alpha, stay with the caller, which passes the
 * last result back in together with the frame's dt.
 */
#include "src/hud/DashboardRules.h"

#include <fmt/format.h>

#include "engine/math/Mathf.h"

namespace curbside {

std::string_view DashboardRules::UnitText(MeasurementSystem system) {
    return system == MeasurementSystem::Mile ? "mph" : "kmh";
}

int DashboardRules::ShownSpeed(float speedInHour) {
    return engine::Mathf::RoundToInt(speedInHour);
}

int DashboardRules::GearText(int gear, char* out) {
    // Any negative gear gives the same letter, so −1 and −2 both write "R". The caller must use
    // the returned length, because no terminating zero is written.
    std::string_view letter = gear < 0 ? RearGear : gear == 0 ? NeutralGear : std::string_view{};
    if (!letter.empty()) {
        letter.copy(out, letter.size());
        return static_cast<int>(letter.size());
    }
    // format_to has no bound of its own, so the buffer size is the caller's duty. Gear 12 writes
    // two characters and returns 2.
    auto end = fmt::format_to(out, "{}", gear);
    return static_cast<int>(end - out);
}

float DashboardRules::Scale(float atZero, float atFull, float fraction) {
    return atZero + (atFull - atZero) * engine::Mathf::Clamp01(fraction);
}

float DashboardRules::Fraction(float value, float full) {
    return full == 0.0f ? 0.0f : engine::Mathf::Clamp01(value / full);
}

float DashboardRules::SmoothRpmPercent(float percent, float engineRpm, float maxRpm, float dt) {
    // An engine without a maximum has nothing to show; reading it as 0 keeps the needle out of NaN.
    const float target = maxRpm == 0.0f ? 0.0f : engineRpm / maxRpm;
    // A frame of 0.02 s closes 0.3 of the gap. From 1/15 s upwards the clamp holds the step at 1,
    // so a slow frame lands on the target instead of overshooting it.
    return percent + (target - percent) * engine::Mathf::Clamp01(dt * RpmSmoothing);
}

RpmState DashboardRules::RpmStateFor(float engineRpm, float cutOffRpm) {
    // The narrower margin is tested first, otherwise Medium would swallow High. With a cut-off of
    // 7000, 6701 is High, 6700 is still Medium and 5500 is Low.
    if (engineRpm > cutOffRpm - HighRpmMargin)
        return RpmState::High;
    if (engineRpm > cutOffRpm - MediumRpmMargin)
        return RpmState::Medium;
    return RpmState::Low;
}

float DashboardRules::IconAlpha(bool on, float alpha, float dt) {
    if (on)
        return 1.0f;
    // A 0.02 s frame takes 0.2 off the alpha, so a full icon is gone after five such frames.
    return engine::Mathf::MoveTowards(alpha, 0.0f, dt * IconFadeSpeed);
}

engine::Color DashboardRules::PartColor(float healthPercent, engine::Color full, engine::Color high,
                                        engine::Color low, engine::Color dead) {
    // Both ends return before the blend, which therefore sees only health strictly between 0 and
    // 1. Health 0.25 gives the low colour moved a quarter of the way to high.
    if (healthPercent >= 1.0f)
        return full;
    if (healthPercent <= 0.0f)
        return dead;
    return BlendColor(low, high, healthPercent);
}

engine::Color DashboardRules::BlendColor(engine::Color start, engine::Color target, float t) {
    t = engine::Mathf::Clamp01(t);
    return {start.r + (target.r - start.r) * t, start.g + (target.g - start.g) * t,
            start.b + (target.b - start.b) * t, start.a + (target.a - start.a) * t};
}

int DashboardRules::ShownFps(float timeScale, int frames, float seconds) {
    if (seconds <= 0.0f)
        return 0;
    // The seconds are game time, so the time scale turns the quotient into a real rate: 15 frames
    // in 0.25 s at half speed give 0.5 × 15 / 0.25 = 30.
    return engine::Mathf::RoundToInt(timeScale * static_cast<float>(frames) / seconds);
}

}  // namespace curbside
