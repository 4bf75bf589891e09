/*
 * Start and every click end the same way: the index is read back through the stored preference,
 * applied to the engine, and the label is written from the level the engine then reports.
 */
#include "src/game/QualitySwitch.h"

#include <fmt/format.h>

#include "engine/core/PlayerPrefs.h"
#include "engine/platform/QualitySettings.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(QualitySwitch)

int QualitySwitch::QualityIndex() {
    const int current = engine::QualitySettings::GetQualityLevel();
    const int stored = engine::PlayerPrefs::GetInt(kQualityKey, current);
    // With three levels, a stored 5 or -1 gives way to the engine's current level.
    return stored >= 0 && stored < engine::QualitySettings::count() ? stored : current;
}

void QualitySwitch::SetQualityIndex(int index) {
    engine::PlayerPrefs::SetInt(kQualityKey, index);
}

void QualitySwitch::Start() {
    ApplyAndShow(QualityIndex());
}

void QualitySwitch::OnPointerClick(engine::PointerEventData&) {
    // Nothing is stored until the first click.
    SetQualityIndex(NextQualityIndex(QualityIndex(), engine::QualitySettings::count()));
    ApplyAndShow(QualityIndex());
}

void QualitySwitch::ApplyAndShow(int index) {
    engine::QualitySettings::SetQualityLevel(index);
    if (engine::Text* text = CurrentFpsText.get())
        text->SetText(fmt::format("Quality: {0}", engine::QualitySettings::current().name));
}

}  // namespace curbside
