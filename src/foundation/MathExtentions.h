#pragma once
#include <cstdint>

namespace curbside {

// Small scalar helpers used across the game. All are pure functions.
class MathExtentions {
public:
    MathExtentions() = delete;

    // Wraps value into [minValue, maxValue], both ends included (an index walking around a list).
    static int Repeat(int value, int minValue, int maxValue);
    // Wraps value into [minValue, maxValue), upper end excluded (an angle or a phase).
    static float Repeat(float value, float minValue, float maxValue);

    static float Abs(float value);
    static int Abs(int value);

    // value limited to [0, 1].
    static float Clamp(float value);
    static float Clamp(float value, float minValue, float maxValue);
    // The smaller of |value| and 1.
    static float AbsClamp(float value);
    static float AbsClamp(float value, float minValue, float maxValue);

    // Nearest integer, a tie going to the even neighbour (2.5 -> 2, 3.5 -> 4).
    static int ToInt(float value);

    // Packs a value of [-1, 1] into a byte with 128 as zero, and back.
    static std::uint8_t ToByte01(float value);
    static float ToFloat01(std::uint8_t value);
};

}  // namespace curbside
