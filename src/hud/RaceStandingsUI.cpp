/*
 * Polls the current race and writes lap, place and finish order into the overlay. Update gathers
 * time and calls Refresh once per interval when a race exists. Refresh compares the race with the
 * last shown values and touches a text only on a difference, and the results panel stays clear
 * until the player has finished.
 */
#include "src/hud/RaceStandingsUI.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(RaceStandingsUI)

std::string RaceStandingsUI::RaceTime(float seconds) {
    // Negative times are shown as 0:00.0.
    const float s = std::max(seconds, 0.0f);
    const int minutes = static_cast<int>(s / 60.0f);
    // The width of four counts the point and the decimal, so 2.5 s left after one minute is padded
    // to "02.5".
    return fmt::format("{}:{:04.1f}", minutes, s - 60.0f * static_cast<float>(minutes));
}

void RaceStandingsUI::Start() {
    if (ResultsPanel)
        ResultsPanel->SetAlpha(0.0f);
    // The timer starts full, so the first Update passes the interval check without waiting.
    timer_ = UpdateTime;  // first refresh at once
}

void RaceStandingsUI::Update() {
    timer_ += engine::Time::deltaTime();
    if (timer_ < UpdateTime)
        return;
    timer_ = 0.0f;
    if (const RaceController* race = RaceController::Current())
        Refresh(*race);
}

void RaceStandingsUI::Refresh(const RaceController& race) {
    const int lap = race.PlayerLap(), position = race.PlayerPosition();
    // The shown value is stored only when a text was there to take it, so a text assigned later
    // still gets the current lap.
    if (lap != shownLap_ && LapText) {
        LapText->SetText(fmt::format("LAP {}/{}", lap, race.Laps));
        shownLap_ = lap;
    }
    if (position != shownPosition_ && PositionText) {
        PositionText->SetText(fmt::format("POS {}/{}", position, race.RacerCount()));
        shownPosition_ = position;
    }
    // The finish order, once the player is home.
    bool playerHome = false;
    int finished = 0;
    for (const RaceController::Racer& r : race.racers()) {
        finished += r.finished ? 1 : 0;
        playerHome = playerHome || (r.player && r.finished);
    }
    // The number of finishers serves as the change mark: once the player is home, the list is
    // rebuilt only when that number differs from the one last shown. Racers who finish before the
    // player are listed in the first build.
    if (!playerHome || finished == shownFinished_)
        return;
    shownFinished_ = finished;
    race.Standings(order_);
    std::string text = "FINISH ORDER\n";
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const RaceController::Racer& r = *order_[i];
        // Racers still on the track keep their row, with a word in place of the time.
        text += fmt::format("{}. {}  {}\n", i + 1, r.name, r.finished ? RaceTime(r.finishTime) : "racing");
    }
    if (ResultsText)
        ResultsText->SetText(std::move(text));
    if (ResultsPanel)
        ResultsPanel->SetAlpha(1.0f);
}

}  // namespace curbside
