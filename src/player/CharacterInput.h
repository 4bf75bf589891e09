#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputAxisHandle.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Button.h"
#include "src/player/MobileStickUI.h"

namespace curbside {

// The on-foot player's devices turned into a walk vector, a look vector and an enter request:
// keyboard and gamepad axes, the mouse, and on a phone the two on-screen sticks and the enter button.
class CharacterInput : public engine::Behaviour {
public:
    using Key = engine::KeyCode;

    std::string HorizontalMoveAxis = "Horizontal";  ///< sideways walk axis
    std::string VerticalMoveAxis = "Vertical";      ///< forward walk axis
    std::string HorizontalViewAxis = "Mouse X";     ///< turn axis, degrees this frame
    std::string VerticalViewAxis = "Mouse Y";       ///< look-up axis, degrees this frame
    Key EnterExitKeyboardKey = Key::F;
    Key EnterExitGamepadKey = Key::JoystickButton3;
    engine::Ref<engine::GameObject> PfrentForUI;  ///< root of the on-screen sticks; shown on phones only
    engine::Ref<MobileStickUI> MoveStick;
    engine::Ref<MobileStickUI> ViewStick;
    float MobileViewMultiplier = 10;  ///< view stick value → degrees this frame
    engine::Ref<engine::Button> EntrerInCarBtn;

    ENGINE_FIELDS(HorizontalMoveAxis, VerticalMoveAxis, HorizontalViewAxis, VerticalViewAxis,
                  EnterExitKeyboardKey, EnterExitGamepadKey, PfrentForUI, MoveStick, ViewStick,
                  MobileViewMultiplier, EntrerInCarBtn)

    // Raised on an enter request (key, gamepad button or the on-screen button).
    engine::Event<> OnEntrerInCar;

    // x sideways, y forward, each −1…1.
    engine::Vector2 MoveInput() const { return moveInput_; }
    // x turn, y look up; degrees for this frame.
    engine::Vector2 ViewInput() const { return viewInput_; }

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnEnterButtonClicked() { OnEntrerInCar.SafeInvoke(); }

    engine::Vector2 moveInput_;
    engine::Vector2 viewInput_;
    engine::EventToken buttonToken_ = 0;
    // The key that just left a car must not climb straight back in: the character wakes in the
    // frame of that key press.
    int enabledFrame_ = -1;
    // The named axes above, read each frame by their place in the input map.
    engine::InputAxisHandle horizontalMoveAxis_{HorizontalMoveAxis}, verticalMoveAxis_{VerticalMoveAxis}, horizontalViewAxis_{HorizontalViewAxis}, verticalViewAxis_{VerticalViewAxis};
};

}  // namespace curbside
