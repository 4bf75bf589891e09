#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "src/game/NotificationObserver.h"

namespace curbside {

class AIPath;
class CarController;
class RaceAIControl;
class TrailerAutopilot;

// --autopilot: a race driver takes the player's car along the level's AI path while the camera and
// the dashboard stay with the car. At its first physics step (when every object of the scene has
// started) it puts a RaceAIControl on the player's car, following the path of the level being shown;
// the player's input component then leaves that driver in charge. With QuitWhenDone (headless runs)
// the run ends with status 0 once the level is completed and 1, with a line saying how far the car
// got, when it is not completed within TimeLimit. A level whose finish wants the trailer is driven by
// a TrailerAutopilot instead, which hitches the trailer first and backs it where the line reverses.
class AutopilotSession : public engine::Behaviour, public NotificationObserver {
public:
    float TimeLimit = 300.0f;  ///< s of game time before a headless run gives up
    bool QuitWhenDone = false;

    RaceAIControl* driver() const { return driver_.get(); }
    float elapsed() const { return elapsed_; }  ///< s of physics time since the driver took over

    void LevelCompleted();
    NOTIFICATION_HANDLERS(AutopilotSession, LevelCompleted)

    void FixedUpdate() override;

    // The path of the level being shown: the first live path whose object is active.
    static AIPath* ActivePath();

private:
    void Setup();
    void Finish(int exitCode);

    bool setUp_ = false;
    bool done_ = false;
    engine::Ref<CarController> car_;
    engine::Ref<RaceAIControl> driver_;
    engine::Ref<TrailerAutopilot> trailerDriver_;  ///< drives the levels that want the trailer instead
    float elapsed_ = 0.0f;
};

}  // namespace curbside
