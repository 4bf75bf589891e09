#include "src/player/CharacterInput.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "src/foundation/B.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CharacterInput)

namespace {
using engine::Input;

bool IsMobilePlatform() {
    const curbside::GameSettings* s = B::GameSettings();
    return s && s->IsMobilePlatform();
}
}  // namespace

void CharacterInput::Start() {
    if (engine::Button* button = EntrerInCarBtn.get())
        buttonToken_ = button->onClick.Subscribe([this] { OnEnterButtonClicked(); }, this);
    if (engine::GameObject* ui = PfrentForUI.get())
        ui->SetActive(IsMobilePlatform());
}

void CharacterInput::OnEnable() {
    enabledFrame_ = engine::Time::frameCount();
}

void CharacterInput::OnDestroy() {
    if (engine::Button* button = EntrerInCarBtn.get())
        button->onClick.Unsubscribe(buttonToken_);
}

void CharacterInput::Update() {
    // 1. Enter request.
    if ((Input::GetKeyDown(EnterExitKeyboardKey) || Input::GetKeyDown(EnterExitGamepadKey)) &&
        engine::Time::frameCount() != enabledFrame_)
        OnEntrerInCar.SafeInvoke();
    // 2. Walk: the stick while held, else the axes.
    const MobileStickUI* move = MoveStick.get();
    if (move && move->IsPressed())
        moveInput_ = move->InputValue();
    else
        moveInput_ = {horizontalMoveAxis_.Axis(), verticalMoveAxis_.Axis()};
    // 3. Look: the view stick while it is held or any finger is down (a finger on the screen also
    //    moves the emulated mouse, which must not turn the view), else the mouse axes.
    const MobileStickUI* view = ViewStick.get();
    if (view && (view->IsPressed() || Input::touchCount() > 0))
        viewInput_ = view->InputValue() * MobileViewMultiplier;
    else
        viewInput_ = {horizontalViewAxis_.Axis(), verticalViewAxis_.Axis()};
}

}  // namespace curbside
