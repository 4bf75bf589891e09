/*
 * Connects a menu button's click to one operation of the scene loader. Start subscribes Run with
 * this component as the owner, and OnDestroy removes the subscription by that same owner, so the
 * button keeps no callback into a destroyed object.
 */
#include "src/game/LoadLevelButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "src/game/Orb_LoadLevel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(LoadLevelButton)

void LoadLevelButton::Start() {
    if (!Loader)
        engine::Log::Error("[{0}] LoadLevelButton without Orb_LoadLevel", gameObject()->name());
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.Subscribe([this] { Run(); }, this);
    else
        engine::Log::Error("[{0}] LoadLevelButton without Button", gameObject()->name());
}

void LoadLevelButton::OnDestroy() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.UnsubscribeOwner(this);
}

void LoadLevelButton::Run() {
    // Looked up again on each click, because Start subscribes even when the loader is missing and
    // the loader may be gone by now.
    Orb_LoadLevel* loader = Loader.get();
    if (!loader)
        return;
    switch (Action) {
        case LoadLevelAction::SelectNextCar:
            loader->SelectNextCar();
            break;
        case LoadLevelAction::SelectPrevCar:
            loader->SelectPrevCar();
            break;
        case LoadLevelAction::LoadScene:
            loader->LoadScene(TargetSceneName);
            break;
    }
}

}  // namespace curbside
