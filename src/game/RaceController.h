#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "src/ai/RoutePoint.h"

namespace curbside {

class AIPath;
class CarController;

// Runs a race on a looped AI path: keeps every racer's distance along the path (forward only, the
// same rule the AI drivers use), counts laps from the start/finish line, times them, orders the
// field, and completes the level when the player's car has run its last lap. The other racers keep
// racing to the line; the standings show the finish order as they arrive.
class RaceController : public engine::Behaviour {
public:
    struct Racer {
        engine::Ref<CarController> car;
        std::string name;   ///< shown in the standings
        std::string skill;  ///< driver settings name, "" for the player
        bool player = false;
        float distance = 0.0f;  ///< along the path since the start, m (grows past each lap)
        RoutePoint point;       ///< the path point at `distance`
        std::vector<float> lapTimes;  ///< s, one per completed lap
        bool finished = false;
        float finishTime = 0.0f;     ///< s of race time
        float stoppedFor = 0.0f;     ///< s the car has stood still so far (current spell)
        float longestStop = 0.0f;    ///< s, the longest spell standing still after the start
    };

    int Laps = 3;
    float StartLineDistance = 0.0f;  ///< where along the path laps are counted, m
    engine::Ref<curbside::AIPath> Path;

    // Adds a racer; the player's car is found at the race start.
    void AddOpponent(CarController* car, std::string name, std::string skill);

    const std::vector<Racer>& racers() const { return racers_; }
    float raceTime() const { return raceTime_; }
    bool started() const { return started_; }
    // The player's lap (1 … Laps, Laps once finished) and place (1 = leading), 0 before the start.
    int PlayerLap() const;
    int PlayerPosition() const;
    // A racer's place in the standings (1 = leading).
    int PlayerPositionOf(const Racer& racer) const;
    int RacerCount() const { return static_cast<int>(racers_.size()); }
    // Racers in race order: finished ones by finish time, then by distance covered.
    void Standings(std::vector<const Racer*>& order) const;
    static bool Ahead(const Racer& a, const Racer& b);
    // Laps completed by a racer (0 until it first finishes one).
    int LapsDone(const Racer& r) const;
    bool AllFinished() const;

    static RaceController* Current() { return current_.get(); }

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // Below this a racer counts as standing still, m/s.
    static constexpr float kStoppedSpeed = 1.0f;

private:
    void Begin();
    void Track(Racer& r, float dt);

    std::vector<Racer> racers_;
    float raceTime_ = 0.0f;
    bool started_ = false;
    bool playerDone_ = false;
    static engine::Ref<RaceController> current_;
};

}  // namespace curbside
