/*
 * Wires menu buttons to scene loads and keeps the menu's visibility and the cursor lock in step.
 * Awake sets the starting state and subscribes the buttons, Update flips visibility on Escape, and
 * OnDestroy drops the subscriptions. Both paths that change visibility go through ApplyCursor.
 */
#include "src/game/Menu.h"

#include <string>

#include "engine/core/SceneManager.h"
#include "src/foundation/B.h"
#include "src/player/InputHelper.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(Menu)

namespace {
// Missing settings count as not mobile, so the cursor is managed and the help text stays as it is.
bool IsMobile() {
    const curbside::GameSettings* settings = B::GameSettings();
    return settings && settings->IsMobilePlatform();
}
}  // namespace

void Menu::Awake() {
    if (MainParent)
        MainParent->SetActive(!CanHideMainMenu);
    ApplyCursor(!CanHideMainMenu);
    for (const ButtonScene& entry : ButtonScenes) {
        if (engine::Button* button = entry.Btn.get()) {
            // The handler captures its own copy of the name, so a click does not depend on the
            // ButtonScenes entry still existing.
            std::string scene = entry.Scene.SceneName;
            button->onClick.Subscribe([scene] { engine::SceneManager::LoadScene(scene); }, this);
        }
    }
    if (IsMobile() && HelpTextGO)
        HelpTextGO->SetActive(false);
}

void Menu::Start() {
    // Split screen is never offered (InputHelper::InputSupportSplitScreen).
    if (SplitScreenParent)
        SplitScreenParent->SetActive(InputHelper::InputSupportSplitScreen());
}

void Menu::Update() {
    // A menu that cannot be hidden ignores Escape altogether.
    if (!CanHideMainMenu || !InputHelper::EscapeWasPresed())
        return;
    const bool visibleNow = MainParent && MainParent->activeSelf();
    const bool visible = VisibleAfterEscape(visibleNow, engine::SceneManager::sceneCountInBuildSettings());
    if (MainParent)
        MainParent->SetActive(visible);
    ApplyCursor(visible);
}

void Menu::OnDestroy() {
    for (const ButtonScene& entry : ButtonScenes)
        if (engine::Button* button = entry.Btn.get())
            button->onClick.UnsubscribeOwner(this);
}

void Menu::ApplyCursor(bool menuVisible) const {
    if (!IsMobile())
        engine::Cursor::SetLockState(CursorFor(menuVisible, CursorMode));
}

}  // namespace curbside
