#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "src/game/RaceController.h"

namespace curbside {

// The race overlay beside the dashboard: the player's lap and place while racing, and the finish
// order (with each racer's time) once the player has crossed the line, filled in as the others
// arrive. Reads the scene's RaceController a few times a second; rebuilds a text only when what it
// shows has changed.
class RaceStandingsUI : public engine::Behaviour {
public:
    engine::Ref<engine::Text> LapText;       ///< "LAP 2/3"
    engine::Ref<engine::Text> PositionText;  ///< "POS 3/7"
    engine::Ref<engine::CanvasGroup> ResultsPanel;
    engine::Ref<engine::Text> ResultsText;
    float UpdateTime = 0.25f;  ///< s between refreshes

    ENGINE_FIELDS(LapText, PositionText, ResultsPanel, ResultsText, UpdateTime)

    void Start() override;
    void Update() override;

    // "1:02.5" for 62.5 s.
    static std::string RaceTime(float seconds);

private:
    void Refresh(const RaceController& race);

    float timer_ = 0.0f;
    int shownLap_ = -1, shownPosition_ = -1, shownFinished_ = -1;
    std::vector<const RaceController::Racer*> order_;
};

}  // namespace curbside
