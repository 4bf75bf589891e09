/*
 * Connects the engine button on the same object to the settings screen held in Screen, which is
 * read at each click, so a reference assigned after Awake still works.
 */
#include "src/game/SettingsButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(SettingsButton)

void SettingsButton::Awake() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.Subscribe(
            [this] {
                if (SettingsScreen* screen = Screen.get())
                    screen->Open();
            },
            this);
}

void SettingsButton::OnDestroy() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.UnsubscribeOwner(this);
}

}  // namespace curbside
