#pragma once

namespace curbside {

// Where a car's six control values come from: the player's input, an AI driver, a scripted drive.
// The car only reads them, once per physics step; the source refreshes them whenever it likes.
// Implemented by components (mixed in next to engine::Behaviour), so a car can find its source on
// its own object.
class ICarControl {
public:
    virtual ~ICarControl() = default;

    virtual float Acceleration() const = 0;  ///< accelerator pedal, 0 … 1
    virtual float BrakeReverse() const = 0;  ///< brake pedal, 0 … 1; drives reverse with the automatic box
    virtual float Horizontal() const = 0;    ///< steering, −1 … 1, positive to the right
    virtual float Pitch() const = 0;     ///< rider lean forward/back, −1 … 1 (two-wheelers in the air)
    virtual bool HandBrake() const = 0;  ///< handbrake held
    virtual bool Boost() const = 0;      ///< boost button held
};

}  // namespace curbside
