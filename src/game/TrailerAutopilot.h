#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "src/vehicles/ICarControl.h"

namespace engine {
class Transform;
}

namespace curbside {

class CarController;
class LevelFile;
class LevelLine;
class TrailerController;

// The autopilot of the trailer levels, on the player's car: backs the car onto the trailer standing
// behind it and hitches it, then follows the level's driving line. Forward stretches steer the car
// at a point ahead on the line; stretches marked for reversing steer the trailer instead: its axle
// aims at a point behind it on the line, that wish becomes a hitch angle, and the car's steering
// holds the hitch at that angle (a trailer backed on its own folds up). At the line's end it stops
// and holds the brakes.
class TrailerAutopilot : public engine::Behaviour, public ICarControl {
public:
    enum class Stage { BackingOnto, Hitching, Driving, Parked, Failed };

    float ReverseSpeed = 1.0f;     ///< m/s while backing the trailer
    float LookAhead = 3.0f;        ///< m behind the trailer it aims at while reversing
    float HitchGain = 1.5f;        ///< 1/m, how fast the hitch angle is brought to the wanted one
    float MaxHitchAngle = 40.0f;   ///< degrees, the hitch is never asked to fold further
    float StageTimeLimit = 40.0f;  ///< s a stage may take before the driver gives up

    // The level to drive: its line and which stretches are driven backwards.
    void SetLevel(const LevelFile& level);

    Stage stage() const { return stage_; }
    const char* StageName() const;
    float progress() const { return progress_; }  ///< m along the line of the point followed
    float lineLength() const;

    float Acceleration() const override { return acceleration_; }
    float BrakeReverse() const override { return brakeReverse_; }
    float Horizontal() const override { return horizontal_; }
    float Pitch() const override { return 0.0f; }
    bool HandBrake() const override { return handBrake_; }
    bool Boost() const override { return false; }

    void Start() override;
    void FixedUpdate() override;

    // The steer angle (degrees, + right) that brings a reversing car-and-trailer's hitch angle `phi`
    // (car yaw − trailer yaw, degrees) toward `wantedPhi`: wheelbase l1, rear axle to hitch m, hitch to
    // trailer axle l2 (m), gain per metre travelled.
    static float ReverseSteer(float phi, float wantedPhi, float l1, float m, float l2, float gain);
    // The hitch angle (degrees) that turns the reversing trailer onto a point `alpha` degrees from its
    // direction of travel (+ right), `distance` m away; within ±maxPhi.
    static float WantedHitchAngle(float alpha, float distance, float l2, float maxPhi);

private:
    void Stop(bool hold);
    void BackOnto(float dt);
    void Hitch(float dt);
    void Drive();
    void DriveForward(float stop);
    void DriveTrailerBack(float stop);
    void SetSpeed(float wanted, bool reverse);
    void Track(engine::Vector3 p, float from, float to);
    void Measure();
    void Fail(const char* why);
    engine::Vector3 TrailerAxle() const;
    bool ReverseAt(float s) const;
    float LimitAt(float s) const;
    // The end of the stretch driven in this direction from `s` on (m along the line).
    float StopAfter(float s, bool reverse) const;

    Stage stage_ = Stage::BackingOnto;
    const LevelLine* line_ = nullptr;
    std::vector<bool> reverse_;  ///< per waypoint: the stretch toward it is driven backwards
    std::vector<float> limits_;  ///< per waypoint (m/s)
    engine::Ref<CarController> car_;
    engine::Ref<TrailerController> trailer_;
    std::vector<engine::Ref<engine::Transform>> trailerWheels_;
    float wheelbase_ = 2.5f, hitchOffset_ = 0.9f, drawbar_ = 2.4f;  ///< m, measured once hitched
    float progress_ = 0.0f;
    bool reversing_ = false;
    float stageTime_ = 0.0f, stillTime_ = 0.0f;
    float acceleration_ = 0.0f, brakeReverse_ = 0.0f, horizontal_ = 0.0f;
    bool handBrake_ = false;
};

}  // namespace curbside
