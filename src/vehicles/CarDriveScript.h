#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curbside {

// One key of a drive script: from time t on, the values it names hold until a later key changes
// them; its command, if any, fires once at t.
struct CarDriveKey {
    float t = 0.0f;  ///< s from the start of the run
    std::optional<float> Acceleration, BrakeReverse, Horizontal, Pitch;
    std::optional<bool> HandBrake, Boost;
    std::string command;  ///< empty, or one of CarDriveScript::Commands()
};

// A timeline of control values for a car, for tuning runs and tests:
//     {"keys": [{"t": 0, "Acceleration": 1}, {"t": 8, "Acceleration": 0, "BrakeReverse": 1},
//               {"t": 9, "command": "NextGear"}]}
// Parsing checks everything before a run starts: unknown fields, values out of range, times that go
// backward and unknown commands are refused with the path and the reason.
class CarDriveScript {
public:
    static std::optional<CarDriveScript> Parse(std::string_view json, std::string& error);
    static std::optional<CarDriveScript> Load(const std::filesystem::path& file, std::string& error);

    // The commands a key may fire.
    static const std::vector<std::string>& Commands();

    const std::vector<CarDriveKey>& keys() const { return keys_; }
    // Time of the last key, s.
    float duration() const { return keys_.empty() ? 0.0f : keys_.back().t; }

private:
    std::vector<CarDriveKey> keys_;
};

}  // namespace curbside
