/*
 * Slides a panel between two heights and stores which one it was left at. Open and Close only set
 * the target height, swap the buttons and save the state; Update then moves the panel a step per
 * frame. Start has to run first, since it finds the rectangle that the movement code works on.
 */
#include "src/player/MobileButtonsPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "src/player/MobileControlRules.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(MobileButtonsPanel)

bool MobileButtonsPanel::ButtonsPanelIsOpen() {
    return engine::PlayerPrefs::GetInt(kOpenKey, 0) == 1;
}

void MobileButtonsPanel::SetButtonsPanelIsOpen(bool open) {
    engine::PlayerPrefs::SetInt(kOpenKey, open ? 1 : 0);
}

void MobileButtonsPanel::Start() {
    rectTR_ = GetComponent<engine::RectTransform>();
    // Closed is the starting state; the stored one is applied over it below.
    ShowButtons(false);
    SetY(CloseY);
    targetY_ = CloseY;
    if (engine::Button* open = OpenButton.get())
        open->onClick.Subscribe([this] { Open(); }, this);
    if (engine::Button* close = CloseButton.get())
        close->onClick.Subscribe([this] { Close(); }, this);
    if (ButtonsPanelIsOpen()) {
        targetY_ = OpenY;
        ShowButtons(true);
        SetY(OpenY);  // it was left open: no slide at start
    }
}

void MobileButtonsPanel::Update() {
    engine::RectTransform* rt = rectTR_.get();
    if (!rt)
        return;
    const engine::Vector2 p = rt->anchoredPosition();
    // Exact comparison is enough because the slide lands on the target itself, after which the
    // position is no longer written.
    if (p.y != targetY_)
        rt->SetAnchoredPosition(
            {p.x, MobileControlRules::PanelSlideStep(p.y, targetY_, OpenCloseSpeed, engine::Time::deltaTime())});
}

// The click handlers capture this panel, so they must not outlive it.
void MobileButtonsPanel::OnDestroy() {
    if (engine::Button* b = OpenButton.get())
        b->onClick.UnsubscribeOwner(this);
    if (engine::Button* b = CloseButton.get())
        b->onClick.UnsubscribeOwner(this);
}

void MobileButtonsPanel::Open() {
    targetY_ = OpenY;
    ShowButtons(true);
    SetButtonsPanelIsOpen(true);
}

void MobileButtonsPanel::Close() {
    targetY_ = CloseY;
    ShowButtons(false);
    SetButtonsPanelIsOpen(false);
}

// The two buttons are opposites: the one shown is the one that can change the state.
void MobileButtonsPanel::ShowButtons(bool open) {
    if (engine::Button* b = OpenButton.get())
        b->gameObject()->SetActive(!open);
    if (engine::Button* b = CloseButton.get())
        b->gameObject()->SetActive(open);
}

void MobileButtonsPanel::SetY(float y) {
    if (engine::RectTransform* rt = rectTR_.get()) {
        const engine::Vector2 p = rt->anchoredPosition();
        rt->SetAnchoredPosition({p.x, y});
    }
}

}  // namespace curbside
