#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "src/game/SettingsScreen.h"

namespace curbside {

// A button that opens a settings screen (the menu's, or the one put beside the pause panel).
class SettingsButton : public engine::Behaviour {
public:
    engine::Ref<SettingsScreen> Screen;
    ENGINE_FIELDS(Screen)

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace curbside
