#pragma once
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "src/player/CarControllerInput.h"

namespace curbside {

class ButtonCustom;

// Base of the on-screen driving schemes (buttons, steering wheel, tilt). A scheme writes into the
// player's input component through its setters; MobileUI hands it that component.
class BaseControls : public engine::Behaviour {
public:
    CarControllerInput* UserInput() const { return userInput_.get(); }

    // Stores the input component; schemes bind their buttons to it here.
    virtual void Init(CarControllerInput* userInput);
    void OnDestroy() override;

protected:
    // The pedal and extra buttons every scheme shares: accelerator and brake on press and release,
    // handbrake and boost while a finger is over them.
    void BindPedals(ButtonCustom* acceleration, ButtonCustom* brakeReverse);
    void BindHandBrakeAndBoost(ButtonCustom* handBrake, ButtonCustom* boost);
    // A steering button: the steering target goes to `target` while a finger is over it, back to 0
    // when the finger leaves.
    void BindSteerButton(ButtonCustom* button, float target);

private:
    void Bind(ButtonCustom& button, engine::Event<>& event, std::function<void()> handler);

    engine::Ref<CarControllerInput> userInput_;
    std::vector<engine::Ref<ButtonCustom>> bound_;  ///< buttons carrying this scheme's handlers
};

}  // namespace curbside
