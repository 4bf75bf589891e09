/*
 * Shows one car on a turntable: enabling it resets the angle and writes the labels, and each frame
 * turns it further.
 */
#include "src/game/CarPreview.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CarPreview)

void CarPreview::OnEnable() {
    // Every car comes onto the stand at the same three-quarter view.
    angle_ = StartAngle;
    if (engine::Transform* t = Turntable.get())
        t->SetLocalRotation(engine::Quaternion::Euler(0.0f, angle_, 0.0f));
    if (engine::Text* name = NameText.get())
        name->SetText(Figures.Name);
    if (engine::Text* figures = FiguresText.get())
        figures->SetText(Figures.Text());
}

void CarPreview::Update() {
    engine::Transform* t = Turntable.get();
    if (!t)
        return;
    // Wrapping keeps the angle small however long the menu stays open: 359.9 + 12 × 0.02 = 360.14
    // becomes 0.14.
    angle_ = std::fmod(angle_ + TurnSpeed * engine::Time::deltaTime(), 360.0f);
    t->SetLocalRotation(engine::Quaternion::Euler(0.0f, angle_, 0.0f));
}

}  // namespace curbside
