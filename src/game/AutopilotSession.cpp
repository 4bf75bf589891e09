/*
 * Runs a level unattended: the first physics step picks the car and the path and adds one of two
 * drivers to the car, and later steps only keep the clock. The level file decides which driver:
 * the trailer autopilot when the finish wants the trailer, otherwise the race driver on the active
 * AI path. A run ends through the LevelCompleted notification or the time limit, and both lead to
 * Finish when QuitWhenDone is set.
 */
#include "src/game/AutopilotSession.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "src/ai/AIPath.h"
#include "src/ai/RaceAIControl.h"
#include "src/game/GameController.h"
#include "src/game/LevelFile.h"
#include "src/game/LevelObjects.h"
#include "src/game/NotificationCenter.h"
#include "src/game/TrailerAutopilot.h"
#include "src/vehicles/CarController.h"

namespace curbside {

namespace {
// The car the player drives: the game controller's, else the scene's car tagged "Player", else its
// first car.
CarController* DrivenCar() {
    if (GameController* game = GameController::Instance())
        if (CarController* car = game->PlayerCar1())
            return car;
    // Only a fallback: the loop returns as soon as it meets a car marked as the player's, so this
    // is used when none is.
    CarController* first = nullptr;
    for (CarController* c : engine::FindObjectsOfType<CarController>()) {
        if (c->IsPlayerVehicle || c->CompareTag("Player"))
            return c;
        if (!first)
            first = c;
    }
    return first;
}

// Null when there is no controller, the level number is out of range, or the level object carries
// no LevelObjects. CurrentLevel counts from 1, so the range is checked before 1 is taken off for
// the index: level 3 reads Levels[2].
const LevelFile* ShownLevel() {
    GameController* game = GameController::Instance();
    if (!game || game->CurrentLevel() < 1 || game->CurrentLevel() > game->LevelCount())
        return nullptr;
    const engine::Ref<engine::GameObject>& level = game->Levels[static_cast<std::size_t>(game->CurrentLevel() - 1)];
    const LevelObjects* objects = level ? level->GetComponent<LevelObjects>() : nullptr;
    return objects ? objects->level() : nullptr;
}

// A level whose finish wants the trailer is driven by the trailer autopilot, which hitches first.
bool WantsTrailer(const LevelFile* file) {
    return file && (file->data().finish.towing || file->data().finish.body == ParkedBody::trailer);
}

// Gives the log lines some text in every case: number and title, the number alone without a level
// file, or "the scene" without a valid level.
std::string LevelName() {
    GameController* game = GameController::Instance();
    if (!game || game->CurrentLevel() < 1 || game->CurrentLevel() > game->LevelCount())
        return "the scene";
    const LevelFile* file = ShownLevel();
    return file ? fmt::format("level {} \"{}\"", game->CurrentLevel(), file->data().title)
                : fmt::format("level {}", game->CurrentLevel());
}
}  // namespace

AIPath* AutopilotSession::ActivePath() {
    for (const engine::Ref<AIPath>& p : AIPath::AIPaths)
        if (p && p->gameObject()->activeInHierarchy())
            return p.get();
    return nullptr;
}

// Setup waits for this step rather than running on creation, because the session is created while
// the scene has only just loaded. Without a driver nothing below runs, so a failed setup never
// reaches the time limit.
void AutopilotSession::FixedUpdate() {
    if (!setUp_)
        Setup();
    if (done_ || (!driver_ && !trailerDriver_))
        return;
    // Sums fixed steps, so the limit is in game time, not wall time: with a 0.02 s step, 300 s is
    // about 15000 steps.
    elapsed_ += engine::Time::fixedDeltaTime();
    if (QuitWhenDone && elapsed_ >= TimeLimit && trailerDriver_) {
        const TrailerAutopilot* d = trailerDriver_.get();
        engine::Log::Error("Autopilot: {} not completed in {:.0f} s: {}, {:.1f} of {:.1f} m along the line", LevelName(),
                           TimeLimit, d->StageName(), d->progress(), d->lineLength());
        Finish(1);
    } else if (QuitWhenDone && elapsed_ >= TimeLimit) {
        // The car may have been destroyed during the run; the report then gives the origin as its
        // position.
        const CarController* car = car_.get();
        const engine::Vector3 at = car ? car->transform()->position() : engine::Vector3::zero();
        const AIPath* path = driver_->AIPath.get();
        engine::Log::Error("Autopilot: {} not completed in {:.0f} s: car at ({:.1f}, {:.1f}, {:.1f}), {:.1f} of {:.1f} m "
                           "along the path, {} resets, {} back-ups",
                           LevelName(), TimeLimit, at.x, at.y, at.z, driver_->ProgressDistance,
                           path ? path->Length() : 0.0f, driver_->ResetCount(), driver_->ReverseCount());
        Finish(1);
    }
}

void AutopilotSession::Setup() {
    // Set before anything can fail, so a scene without a car or path is reported once and not
    // again at every physics step.
    setUp_ = true;
    CarController* car = DrivenCar();
    AIPath* path = ActivePath();
    if (!car || !path) {
        engine::Log::Error("Autopilot: {}", !car ? "no car to drive in this scene" : "no AI path in this scene");
        if (QuitWhenDone)
            Finish(1);
        return;
    }
    car_ = car;
    // The name has to match the handler listed in NOTIFICATION_HANDLERS, or completion would not
    // reach this session.
    if (NotificationCenter* center = NotificationCenter::DefaultCenter())
        center->AddObserver(this, "LevelCompleted");
    if (const LevelFile* file = ShownLevel(); WantsTrailer(file)) {
        // This driver takes its line from the level file, yet the check above still requires an
        // active AI path in the scene.
        auto* driver = car->gameObject()->AddComponent<TrailerAutopilot>();
        driver->SetLevel(*file);
        trailerDriver_ = driver;
        if (!car->EngineIsOn && !car->IsStartingEngine())
            car->StartEngine();
        engine::Log::Info("Autopilot: driving {} with its trailer ({:.0f} m)", LevelName(), file->line().Length());
        return;
    }
    auto* driver = car->gameObject()->AddComponent<RaceAIControl>();
    driver->AIPath = path;
    driver_ = driver;
    if (!car->EngineIsOn && !car->IsStartingEngine())
        car->StartEngine();
    engine::Log::Info("Autopilot: driving {} along \"{}\" ({:.0f} m)", LevelName(), path->gameObject()->name(),
                      path->Length());
}

// Without QuitWhenDone this only logs: done_ stays false and the clock runs on.
void AutopilotSession::LevelCompleted() {
    if (done_)
        return;
    // Null on a trailer level, where the report shows 0 resets and 0 back-ups.
    const RaceAIControl* d = driver_.get();
    engine::Log::Info("Autopilot: {} completed in {:.1f} s, {} resets, {} back-ups", LevelName(), elapsed_,
                      d ? d->ResetCount() : 0, d ? d->ReverseCount() : 0);
    if (QuitWhenDone)
        Finish(0);
}

// done_ stops the clock and makes a later LevelCompleted return at once, so a second exit code
// cannot replace the first.
void AutopilotSession::Finish(int exitCode) {
    done_ = true;
    engine::Engine::Current().Quit(exitCode);
}

}  // namespace curbside
