#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "src/player/CharacterInput.h"
#include "src/player/PlayerController.h"

namespace curbside {

class CarController;

// The player on foot, seen through its own eyes: walks with the move input, turns and looks with
// the view input, and gets into the car it looks at from close by. Entering hands the camera and
// the controls to the player binding and hides the character; leaving the car puts the character
// back on the car's driver side, facing the way the car faces, with the camera at its head.
class SimpleCharacterController : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> Camera;                ///< the player's camera; found or made at start
    engine::Ref<engine::Transform> CameraParent;       ///< the head: the camera's place on foot
    engine::Ref<engine::Transform> CameraParentInCar;  ///< the camera's place in a car (the rig's holder when unset)
    engine::Ref<CharacterInput> Input;
    float MaxSpeed = 5;  ///< walking speed at full input, m/s
    engine::Ref<PlayerController> PlayerControllerForCar;  ///< binding used to enter a car (the game's when unset)

    ENGINE_FIELDS(Camera, CameraParent, CameraParentInCar, Input, MaxSpeed, PlayerControllerForCar)

    static constexpr float kEnterDistance = 2.0f;   ///< m from the eyes to the car looked at
    static constexpr float kLookLimit = 45.0f;      ///< degrees up and down

    // Enters the car in front of the camera, when there is one within reach.
    void TryEnterCar();
    // The player left `car`: stand beside it.
    void OnExitFromCar(CarController* car);

    float CameraVerticalAngle() const { return CameraVerticlaAngle; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    // Rules of a step, kept pure for tests.
    // The pitch after looking up by `lookUp` degrees (positive angles look down).
    static float NextPitch(float pitch, float lookUp);
    // +1 for the right side, −1 when the steering wheel sits left of the car's centre.
    static float DriverSide(const CarController& car);

private:
    void FindOrCreateCamera();
    void PutCameraUnder(engine::Transform* parent);

    engine::Ref<engine::CharacterController> CharacterController;
    float CameraVerticlaAngle = 0;
    engine::EventToken enterToken_ = 0;
    engine::EventToken exitToken_ = 0;
    engine::Ref<PlayerController> exitSource_;  // the binding whose exit we listen to
};

}  // namespace curbside
