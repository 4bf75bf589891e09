/*
 * Each fixed step advances the race clock and moves every racer's recorded distance along the
 * looped path up to its car; laps, finishes and places all derive from that record. The first step
 * runs Begin, so opponents have to be added before it to get a starting distance. A finished racer
 * is no longer tracked, and the player's finish reports the level's success once.
 */
#include "src/game/RaceController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "src/ai/AIPath.h"
#include "src/ai/PositioningAIControl.h"
#include "src/game/GameController.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(RaceController)

engine::Ref<RaceController> RaceController::current_;

namespace {
constexpr const char* kStandingsTemplate = "templates/hud/RaceStandings";
}  // namespace

void RaceController::Awake() {
    current_ = this;
    // The lap, place and finish-order overlay comes with the race.
    engine::DataErrors errors;
    if (auto hud = engine::Template::Load(kStandingsTemplate, errors))
        engine::Instantiate(*hud, engine::Vector3::zero(), engine::Quaternion::identity(), transform());
    else
        engine::Log::Error("{}", errors.ToString());
}

void RaceController::OnDestroy() {
    // A newer controller may already have taken the slot in its own Awake, so only the current
    // holder clears it.
    if (current_.get() == this)
        current_ = nullptr;
}

void RaceController::AddOpponent(CarController* car, std::string name, std::string skill) {
    Racer r;
    r.car = car;
    r.name = std::move(name);
    r.skill = std::move(skill);
    racers_.push_back(std::move(r));
}

void RaceController::Begin() {
    // Set before the path check below, so a missing path is logged once and not on every step.
    started_ = true;
    // The player's car joins at the back of the list.
    CarController* player = nullptr;
    if (GameController* game = GameController::Instance())
        player = game->PlayerCar1();
    if (player) {
        Racer r;
        r.car = player;
        r.name = "You";
        r.player = true;
        racers_.push_back(std::move(r));
    }
    AIPath* path = Path.get();
    if (!path || path->Length() <= 0.0f) {
        engine::Log::Error("[{0}] RaceController without a looped AI path to count laps on", gameObject()->name());
        return;
    }
    // Every racer starts at the nearest point of the path (the grid lies before the line).
    for (Racer& r : racers_) {
        CarController* car = r.car.get();
        if (!car)
            continue;
        const engine::Vector3 at = car->transform()->position();
        float best = std::numeric_limits<float>::max();
        // Samples one whole loop at a fixed spacing and keeps the nearest distance; squared
        // lengths are enough for comparing.
        for (float d = 0.0f; d <= path->Length(); d += PositioningAIControl::kStartSearchStep) {
            float left, right, limit;
            const float sqr = (path->GetRoutePosition(d, left, right, limit) - at).sqrMagnitude();
            if (sqr < best) {
                best = sqr;
                r.distance = d;
            }
        }
        // A car on the grid sits before the line: its first crossing starts lap 1.
        if (r.distance > StartLineDistance)
            r.distance -= path->Length();
        // On a 1000 m path with the line at 0, a car nearest to 990 m is recorded at -10 m, so lap
        // 1 is complete at 1000 m and not after the first 10 m.
        r.point = path->GetRoutePoint(r.distance);
        if (!car->EngineIsOn && !car->IsStartingEngine())
            car->StartEngine();
    }
}

// Relies on FixedUpdate having checked the path, which is dereferenced here without a test.
void RaceController::Track(Racer& r, float dt) {
    CarController* car = r.car.get();
    AIPath& path = *Path;
    if (!car || r.finished)
        return;
    // Forward only, as the AI drivers track their progress.
    const engine::Vector3 at = car->transform()->position();
    // The minimum keeps the search moving when the car's speed is near zero.
    const float step = std::max(car->CurrentSpeed * dt, PositioningAIControl::kMinProgressStep);
    // Enough tries to go once round the path at the smallest step, so the loop ends even if no
    // point ever lies ahead.
    const int maxTries = static_cast<int>(path.Length() / PositioningAIControl::kMinProgressStep) + 2;
    // A negative dot product means the recorded point lies behind the car along the path's
    // direction. Steps only add, so a car driving backwards keeps its distance.
    for (int i = 0; i < maxTries && engine::Vector3::Dot(r.point.Direction, r.point.Position - at) < 0.0f; ++i) {
        r.distance += step;
        r.point = path.GetRoutePoint(r.distance);
    }
    // Laps and their times.
    const int done = LapsDone(r);
    // A lap's time is the race time less the laps before it: at 95 s, after laps of 30 s and 32 s,
    // the third is 33 s.
    while (static_cast<int>(r.lapTimes.size()) < done) {
        float before = 0.0f;
        for (float t : r.lapTimes) before += t;
        r.lapTimes.push_back(raceTime_ - before);
    }
    if (done >= Laps) {
        // Both finish fields are set before the log line, because the place it prints is ranked by
        // them.
        r.finished = true;
        r.finishTime = raceTime_;
        engine::Log::Info("Race: {} finished {} in {:.1f} s", r.name, PlayerPositionOf(r), raceTime_);
    }
    // Standing still (after the first seconds off the grid).
    if (car->gameObject()->activeInHierarchy() && car->CurrentSpeed < kStoppedSpeed && raceTime_ > 3.0f) {
        r.stoppedFor += dt;
        r.longestStop = std::max(r.longestStop, r.stoppedFor);
    } else {
        r.stoppedFor = 0.0f;
    }
}

int RaceController::LapsDone(const Racer& r) const {
    const AIPath* path = Path.get();
    if (!path || path->Length() <= 0.0f)
        return 0;
    // With the line at 100 m on a 1000 m path, a distance of 1350 m gives 1250 / 1000, one lap
    // done.
    const float beyond = r.distance - StartLineDistance;
    return beyond < 0.0f ? 0 : static_cast<int>(std::floor(beyond / path->Length()));
}

void RaceController::FixedUpdate() {
    if (!started_)
        Begin();
    if (!Path || Path->Length() <= 0.0f)
        return;
    const float dt = engine::Time::fixedDeltaTime();
    raceTime_ += dt;
    for (Racer& r : racers_) Track(r, dt);
    if (!playerDone_) {
        for (const Racer& r : racers_) {
            if (r.player && r.finished) {
                // Latched even without a game controller, so the report is not tried again later.
                playerDone_ = true;
                if (GameController* game = GameController::Instance())
                    game->LevelSuccessfull();
            }
        }
    }
}

// Strict order, as the sort requires: two racers with equal finish times are neither ahead of the
// other, so they share a place.
bool RaceController::Ahead(const Racer& a, const Racer& b) {
    if (a.finished != b.finished)
        return a.finished;
    if (a.finished)
        return a.finishTime < b.finishTime;
    return a.distance > b.distance;
}

void RaceController::Standings(std::vector<const Racer*>& order) const {
    order.clear();
    // The pointers lead into racers_, so they hold only until a racer is added.
    for (const Racer& r : racers_) order.push_back(&r);
    std::stable_sort(order.begin(), order.end(), [](const Racer* a, const Racer* b) { return Ahead(*a, *b); });
}

int RaceController::PlayerPositionOf(const Racer& racer) const {
    int place = 1;
    for (const Racer& r : racers_)
        if (&r != &racer && Ahead(r, racer))
            ++place;
    return place;
}

int RaceController::PlayerLap() const {
    for (const Racer& r : racers_)
        if (r.player)
            return std::clamp(LapsDone(r) + 1, 1, Laps);
    return 0;
}

int RaceController::PlayerPosition() const {
    for (const Racer& r : racers_)
        if (r.player)
            return PlayerPositionOf(r);
    return 0;
}

// A racer whose car is gone counts as done, while an empty field does not count as finished.
bool RaceController::AllFinished() const {
    return !racers_.empty() &&
           std::all_of(racers_.begin(), racers_.end(), [](const Racer& r) { return r.finished || !r.car; });
}

}  // namespace curbside
