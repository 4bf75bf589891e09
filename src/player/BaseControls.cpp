/*
 * Connects on-screen buttons to the player's input component. A derived scheme calls Init and then
 * the Bind helpers, which subscribe small handlers with this scheme as their owner and note each
 * button in bound_. The handlers ask for the input component at the moment of the event, so they
 * follow a later Init and do nothing while there is no component. OnDestroy walks bound_ to take
 * the handlers off again.
 */
#include "src/player/BaseControls.h"

#include <utility>

#include "src/player/ButtonCustom.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(BaseControls)

void BaseControls::Init(CarControllerInput* userInput) {
    userInput_ = userInput;
}

void BaseControls::OnDestroy() {
    // The handlers point back at this scheme: a button that outlives it must not call them.
    for (const engine::Ref<ButtonCustom>& b : bound_) {
        if (ButtonCustom* button = b.get()) {
            // The list records buttons, not which of their events were used, so all four are
            // cleared.
            button->OnPointerEnterAction.UnsubscribeOwner(this);
            button->OnPointerExitAction.UnsubscribeOwner(this);
            button->OnPointerDownAction.UnsubscribeOwner(this);
            button->OnPointerUpAction.UnsubscribeOwner(this);
        }
    }
    bound_.clear();
}

// The scheme owns its handlers: binding again first drops the old ones.
void BaseControls::Bind(ButtonCustom& button, engine::Event<>& event, std::function<void()> handler) {
    // Dropping by owner keeps a repeated Init from stacking handlers. It also means a scheme has
    // one handler per event of a button: if one button served as both accelerator and brake, the
    // brake binding, made last, would replace the other.
    event.UnsubscribeOwner(this);
    event.Subscribe(std::move(handler), this);
    // A pedal is bound twice, for down and up, but is listed once.
    for (const engine::Ref<ButtonCustom>& b : bound_)
        if (b.get() == &button)
            return;
    bound_.emplace_back(&button);
}

void BaseControls::BindPedals(ButtonCustom* acceleration, ButtonCustom* brakeReverse) {
    if (acceleration) {
        // Pedals follow down and up, the pair ButtonCustom also raises when a held button is let
        // go by sliding off or by being disabled.
        Bind(*acceleration, acceleration->OnPointerDownAction, [this] { if (auto* in = UserInput()) in->SetAcceleration(1.0f); });
        Bind(*acceleration, acceleration->OnPointerUpAction, [this] { if (auto* in = UserInput()) in->SetAcceleration(0.0f); });
    }
    if (brakeReverse) {
        Bind(*brakeReverse, brakeReverse->OnPointerDownAction, [this] { if (auto* in = UserInput()) in->SetBrakeReverse(1.0f); });
        Bind(*brakeReverse, brakeReverse->OnPointerUpAction, [this] { if (auto* in = UserInput()) in->SetBrakeReverse(0.0f); });
    }
}

void BaseControls::BindHandBrakeAndBoost(ButtonCustom* handBrake, ButtonCustom* boost) {
    if (handBrake) {
        // Enter and exit are used here, so a finger that slides onto the button works it without a
        // fresh press.
        Bind(*handBrake, handBrake->OnPointerEnterAction, [this] { if (auto* in = UserInput()) in->SetHandBrake(true); });
        Bind(*handBrake, handBrake->OnPointerExitAction, [this] { if (auto* in = UserInput()) in->SetHandBrake(false); });
    }
    if (boost) {
        Bind(*boost, boost->OnPointerEnterAction, [this] { if (auto* in = UserInput()) in->SetBoost(true); });
        Bind(*boost, boost->OnPointerExitAction, [this] { if (auto* in = UserInput()) in->SetBoost(false); });
    }
}

void BaseControls::BindSteerButton(ButtonCustom* button, float target) {
    if (!button)
        return;
    Bind(*button, button->OnPointerEnterAction, [this, target] { if (auto* in = UserInput()) in->SetSteer(target); });
    // Leaving writes 0 without looking at the other steering button. When a thumb rolls from left
    // to right, the left exit must therefore arrive before the right enter, or the new target
    // would be wiped.
    Bind(*button, button->OnPointerExitAction, [this] { if (auto* in = UserInput()) in->SetSteer(0.0f); });
}

}  // namespace curbside
