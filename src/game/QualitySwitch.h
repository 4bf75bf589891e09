#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Text.h"

namespace curbside {

// A clickable label that steps through the engine's graphics quality levels and remembers the choice.
// It needs something its pointer can hit on its own object (an image or a text).
class QualitySwitch : public engine::Behaviour, public engine::IPointerClickHandler {
public:
    engine::Ref<engine::Text> CurrentFpsText;  ///< shows "Quality: <level name>"

    ENGINE_FIELDS(CurrentFpsText)

    // The stored "Quality", or the engine's current level when none is stored. A stored index the
    // engine no longer defines (its set of levels changed) counts as none.
    static int QualityIndex();
    static void SetQualityIndex(int index);

    void Start() override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

    // The level after a click: the next one, and the first again after the last.
    static int NextQualityIndex(int index, int levelCount) {
        return index + 1 < levelCount && index >= 0 ? index + 1 : 0;
    }

    static constexpr const char* kQualityKey = "Quality";

private:
    void ApplyAndShow(int index);
};

}  // namespace curbside
