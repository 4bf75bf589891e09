#pragma once
#include <string_view>

#include "engine/math/Color.h"
#include "src/foundation/MeasurementSystem.h"
#include "src/hud/RpmState.h"

namespace curbside {

// The small formulas behind the dashboard and the cockpit instruments, kept apart from the components
// that walk them each frame so that they can be checked on their own.
struct DashboardRules {
    DashboardRules() = delete;

    static constexpr std::string_view NeutralGear = "N";
    static constexpr std::string_view RearGear = "R";
    // Revolutions below the cut-off at which the tachometer turns to the high and medium colours.
    static constexpr float HighRpmMargin = 300.0f;     ///< rpm
    static constexpr float MediumRpmMargin = 1500.0f;  ///< rpm
    static constexpr float RpmSmoothing = 15.0f;       ///< 1/s, tachometer follow rate
    static constexpr float IconFadeSpeed = 10.0f;      ///< 1/s, warning icons fade out in 0.1 s

    // "mph" for miles, otherwise "kmh".
    static std::string_view UnitText(MeasurementSystem system);
    // The speed number shown: nearest integer, halves to the even one (12.5 shows 12, 13.5 shows 14).
    static int ShownSpeed(float speedInHour);
    // "R" for reverse, "N" for neutral, else the gear number, written into `out` (at least 12 chars);
    // returns the length. No allocation: the dashboard calls it whenever the gear changes.
    static int GearText(int gear, char* out);
    // The gear the dashboard shows: neutral while the gearbox is between gears.
    static int ShownGear(bool inChangeGear, int currentGear) { return inChangeGear ? 0 : currentGear; }

    // Angle (or fill) between the values at zero and at full scale, for a fraction limited to [0, 1].
    static float Scale(float atZero, float atFull, float fraction);
    // `value` / `full`, 0 when `full` is 0, limited to [0, 1].
    static float Fraction(float value, float full);
    // The tachometer's smoothed share of the maximum revolutions after `dt` seconds.
    static float SmoothRpmPercent(float percent, float engineRpm, float maxRpm, float dt);
    static RpmState RpmStateFor(float engineRpm, float cutOffRpm);

    // A warning icon's alpha: fully on at once while its condition holds, else fading towards 0.
    static float IconAlpha(bool on, float alpha, float dt);
    // The traction control is cutting torque.
    static bool TcsWorking(float tcsStrength, float tcsMultiplier) { return tcsStrength > 0.0f && tcsMultiplier < 1.0f; }

    // A part's tint by health 0..1: intact and dead have their own colours, in between the colour runs
    // from the badly damaged end (0) to the slightly damaged end (1).
    static engine::Color PartColor(float healthPercent, engine::Color full, engine::Color high, engine::Color low,
                                   engine::Color dead);
    // Start + (target - start) x clamp01(t), every channel.
    static engine::Color BlendColor(engine::Color start, engine::Color target, float t);

    // Frames per real second shown by the frame counter, nearest integer with halves to even.
    static int ShownFps(float timeScale, int frames, float seconds);
};

}  // namespace curbside
