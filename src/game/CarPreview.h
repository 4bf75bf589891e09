#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "src/game/CarPreviewFigures.h"

namespace curbside {

// One car on the menu's stand: while it is the shown preview it turns slowly and its name and
// figures stand in the menu's labels.
class CarPreview : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> Turntable;  ///< what turns (the car sits on it)
    float TurnSpeed = 12.0f;                   ///< degrees per second about the vertical, clockwise from above
    float StartAngle = 145.0f;                ///< degrees the car faces when it is shown
    engine::Ref<engine::Text> NameText;        ///< gets the car's name
    engine::Ref<engine::Text> FiguresText;     ///< gets its power, weight and drive

    ENGINE_FIELDS(Turntable, TurnSpeed, StartAngle, NameText, FiguresText)

    CarPreviewFigures Figures;  ///< filled by whoever builds the preview

    void OnEnable() override;
    void Update() override;

private:
    float angle_ = 0.0f;  ///< degrees
};

}  // namespace curbside
