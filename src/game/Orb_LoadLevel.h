#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/ui/Slider.h"

namespace curbside {

// The menu's car preview and its way into the game: next and previous show one car of the list at a
// time (no wrap-around), and LoadScene loads the game behind the loading screen. The shown car is
// only a preview: the game scene picks the player's car by its own rule.
class Orb_LoadLevel : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> CarList;  ///< the previews; exactly one is active
    int ActiveCar = 0;                                     ///< index of the shown preview
    engine::Ref<engine::Slider> slide;                     ///< loading progress bar
    engine::Ref<engine::GameObject> Loading;               ///< loading screen, shown while loading

    ENGINE_FIELDS(CarList, ActiveCar, slide, Loading)

    void Start() override;
    void Update() override;

    void SelectNextCar();
    void SelectPrevCar();
    // Asks for an interstitial, then loads the scene in the background behind the loading screen.
    void LoadScene(const std::string& TargetSceneName);
    // A load started by LoadScene is under way.
    bool IsLoading() const { return IsRoutineRunning(loading_); }

    // The index after a next or previous press, for a list of `count` previews: both stop at the ends.
    static int NextIndex(int active, int count) { return active < count - 1 ? active + 1 : active; }
    static int PrevIndex(int active) { return active > 0 ? active - 1 : active; }

private:
    // Activates the preview at ActiveCar and deactivates the others.
    void RefreshPreviews();
    // Asks the advertising front, when there is one, for an interstitial; the front decides by its
    // own throttle whether one shows, and the load does not wait for it.
    void RequestInterstitial();
    engine::Routine LoadLevelRoutine(std::string sceneName);

    engine::RoutineHandle loading_;
    int loggedCar_ = -1;
};

}  // namespace curbside
