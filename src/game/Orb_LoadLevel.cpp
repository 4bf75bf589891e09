#include "src/game/Orb_LoadLevel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "src/game/Orb_LoadMainMenu.h"
#include "src/services/AdsController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(Orb_LoadLevel)

void Orb_LoadLevel::Start() {
    ActiveCar = 0;
    RefreshPreviews();
    if (engine::Slider* bar = slide.get())
        bar->SetValue(0.0f);
    if (Loading)
        Loading->SetActive(false);
}

void Orb_LoadLevel::Update() {
    // Written when the shown car changes rather than every frame: the same line sixty times a
    // second would bury everything else in the log.
    if (ActiveCar != loggedCar_) {
        loggedCar_ = ActiveCar;
        engine::Log::Info("ActiveCar: {0}", ActiveCar);
    }
}

void Orb_LoadLevel::SelectNextCar() {
    ActiveCar = NextIndex(ActiveCar, static_cast<int>(CarList.size()));
    RefreshPreviews();
}

void Orb_LoadLevel::SelectPrevCar() {
    ActiveCar = PrevIndex(ActiveCar);
    RefreshPreviews();
}

void Orb_LoadLevel::RefreshPreviews() {
    for (std::size_t i = 0; i < CarList.size(); ++i)
        if (engine::GameObject* preview = CarList[i].get())
            preview->SetActive(static_cast<int>(i) == ActiveCar);
}

void Orb_LoadLevel::RequestInterstitial() {
    if (AdsController* ads = AdsController::Instance())
        ads->ShowInterstitialAd();
}

void Orb_LoadLevel::LoadScene(const std::string& TargetSceneName) {
    RequestInterstitial();
    loading_ = StartRoutine(LoadLevelRoutine(TargetSceneName));
}

engine::Routine Orb_LoadLevel::LoadLevelRoutine(std::string sceneName) {
    // 1.
    if (Loading)
        Loading->SetActive(true);
    const auto load = engine::SceneManager::LoadSceneAsync(sceneName);
    // 2. A finished load replaces the menu, and this routine with it.
    while (!load->isDone()) {
        if (engine::Slider* bar = slide.get())
            bar->SetValue(Orb_LoadMainMenu::AdvanceBar(bar->value()));
        co_await engine::NextFrame{};
    }
    // Only a load that failed (the reason is logged) gets here: take the loading screen away again
    // so the menu stays usable instead of hiding behind a bar that never fills.
    if (!load->succeeded()) {
        if (Loading)
            Loading->SetActive(false);
        if (engine::Slider* bar = slide.get())
            bar->SetValue(0.0f);
    }
}

}  // namespace curbside
