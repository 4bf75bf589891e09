#include "src/game/Orb_LoadMainMenu.h"

#include "engine/core/SceneManager.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(Orb_LoadMainMenu)

void Orb_LoadMainMenu::Start() {
    StartRoutine(LoadMenuRoutine(TargetSceneName));
}

engine::Routine Orb_LoadMainMenu::LoadMenuRoutine(std::string sceneName) {
    // 1.
    co_await engine::WaitForSeconds{kSplashSeconds};
    // 2.
    const auto load = engine::SceneManager::LoadSceneAsync(sceneName);
    // 3. The finished load replaces this scene, and this routine with it; only a failed load
    // (already logged) comes back here as finished.
    while (!load->isDone()) {
        if (engine::Slider* bar = slide.get())
            bar->SetValue(AdvanceBar(bar->value()));
        co_await engine::NextFrame{};
        co_await engine::WaitForSeconds{3.0f};
        co_await engine::NextFrame{};
    }
}

}  // namespace curbside
