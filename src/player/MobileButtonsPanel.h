#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace curbside {

// A panel of rarely used buttons that slides open and closed vertically; one button opens it, the
// other closes it, and whether it was left open is remembered across runs.
class MobileButtonsPanel : public engine::Behaviour {
public:
    static constexpr const char* kOpenKey = "ButtonsPanelIsOpen";

    float CloseY = 0.0f;             ///< anchored y of the closed panel (canvas units)
    float OpenY = 0.0f;              ///< anchored y of the open panel (canvas units)
    float OpenCloseSpeed = 1000.0f;  ///< canvas units/s of the slide
    engine::Ref<engine::Button> OpenButton;
    engine::Ref<engine::Button> CloseButton;

    ENGINE_FIELDS(CloseY, OpenY, OpenCloseSpeed, OpenButton, CloseButton)

    // The stored state: 1 is open, anything else closed.
    static bool ButtonsPanelIsOpen();
    static void SetButtonsPanelIsOpen(bool open);

    float TargetY() const { return targetY_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Open();
    void Close();

private:
    void ShowButtons(bool open);
    void SetY(float y);

    engine::Ref<engine::RectTransform> rectTR_;
    float targetY_ = 0.0f;
};

}  // namespace curbside
