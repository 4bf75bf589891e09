/*
 * Compares designer values with their limits and sends each refusal through Fail, which records it
 * in the shared DataErrors and clears ok_ for good. A failed check does not stop later ones, so
 * one pass can report several fields.
 */
#include "engine/core/FieldCheck.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

namespace {
std::string Unit(const char* unit) {
    return unit && *unit ? std::string(" ") + unit : std::string();
}
}  // namespace

bool FieldCheck::Range(const char* field, double value, double lo, double hi, const char* unit) {
    if (std::isfinite(value) && value >= lo && value <= hi)
        return true;
    Fail(field, fmt::format("{:g} is outside the accepted {} … {}{}", value, lo, hi, Unit(unit)));
    return false;
}

bool FieldCheck::Range(const char* field, Vector3 value, double lo, double hi, const char* unit) {
    const float c[3] = {value.x, value.y, value.z};
    for (float v : c) {
        // NaN makes both comparisons false, so only the finite test refuses it; the first bad axis
        // ends the loop, giving one error per vector.
        if (!std::isfinite(v) || v < lo || v > hi) {
            Fail(field, fmt::format("[{}, {}, {}] is outside the accepted {} … {}{} per axis", value.x, value.y,
                                    value.z, lo, hi, Unit(unit)));
            return false;
        }
    }
    return true;
}

bool FieldCheck::Above(const char* field, double value, double lo, double hi, const char* unit) {
    // The lower bound is excluded: with 0 and 5, 0 is refused and 5 passes.
    if (std::isfinite(value) && value > lo && value <= hi)
        return true;
    Fail(field, fmt::format("{:g} is outside the accepted range: above {}, at most {}{}", value, lo, hi, Unit(unit)));
    return false;
}

// Path "/objects/2" with field "Mass" reports "/objects/2/Mass"; a null or empty field reports the
// path itself.
void FieldCheck::Fail(const char* field, const std::string& reason) {
    ok_ = false;
    // Field names are plain identifiers, and "Engine/MaxRPM" reaches into a record: no escaping.
    errors_.Add(field && *field ? path_ + "/" + field : path_, reason);
}

}  // namespace engine
