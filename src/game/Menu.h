#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/platform/Cursor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "src/foundation/SceneField.h"

namespace curbside {

// A scene menu: each listed button loads its scene. With CanHideMainMenu the menu starts hidden and
// Escape shows and hides it, freeing the cursor while it is shown and applying CursorMode while it is
// hidden (on desktop platforms).
class Menu : public engine::Behaviour {
public:
    // One button and the scene it loads.
    struct ButtonScene {
        engine::Ref<engine::Button> Btn;
        SceneField Scene;
        ENGINE_FIELDS(Btn, Scene)
    };

    std::vector<ButtonScene> ButtonScenes;            ///< buttons and the scene each one loads
    bool CanHideMainMenu = false;                     ///< starts hidden; Escape toggles it
    engine::Ref<engine::GameObject> MainParent;       ///< the menu's visible root
    engine::Ref<engine::GameObject> SplitScreenParent;  ///< split-screen options; always hidden
    engine::Ref<engine::Dropdown> GamepadPlayer1;     ///< inside the split-screen panel; never shown
    engine::Ref<engine::Dropdown> GamepadPlayer2;     ///< inside the split-screen panel; never shown
    engine::Ref<engine::GameObject> HelpTextGO;       ///< keyboard help; hidden on mobile platforms
    engine::CursorLockMode CursorMode = engine::CursorLockMode::None;  ///< while hidden, on desktop

    ENGINE_FIELDS(ButtonScenes, CanHideMainMenu, MainParent, SplitScreenParent, GamepadPlayer1,
                  GamepadPlayer2, HelpTextGO, CursorMode)

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Whether the menu shows after an Escape: a build of fewer than two scenes has nowhere to go, so
    // the menu stays hidden there; otherwise Escape flips it.
    static bool VisibleAfterEscape(bool visibleNow, int scenesInBuild) {
        return scenesInBuild < 2 ? false : !visibleNow;
    }
    // The cursor while the menu is shown (free) or hidden (the designer's mode).
    static engine::CursorLockMode CursorFor(bool menuVisible, engine::CursorLockMode hiddenMode) {
        return menuVisible ? engine::CursorLockMode::None : hiddenMode;
    }

private:
    void ApplyCursor(bool menuVisible) const;
};

}  // namespace curbside
