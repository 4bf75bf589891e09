/*
 * Drives a first-person walker each frame and moves one camera between the walker's head and a
 * place in the car. Start subscribes to the enter request and places the camera. A successful
 * TryEnterCar deactivates this object and subscribes to the player binding's exit event;
 * OnExitFromCar drops that subscription, puts the object beside the car and activates it again.
 * The tokens and exitSource_ carry this state between calls so that the subscriptions can be
 * undone.
 */
#include "src/player/SimpleCharacterController.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "src/foundation/B.h"
#include "src/player/CameraController.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(SimpleCharacterController)

namespace {
using engine::Quaternion;
using engine::Vector3;

constexpr const char* kMainCameraTag = "MainCamera";
}  // namespace

// Positive pitch tilts down, so looking up subtracts: pitch 40 with lookUp -10 gives 50, clamped
// to 45; pitch -40 with lookUp 10 stops at -45.
float SimpleCharacterController::NextPitch(float pitch, float lookUp) {
    return std::clamp(pitch - lookUp, -kLookLimit, kLookLimit);
}

// A wheel exactly on the centre line (x = 0) counts as the right side, and so does a car without a
// wheel reference.
float SimpleCharacterController::DriverSide(const CarController& car) {
    if (const engine::Transform* wheel = car.SteerWheel.get())
        return wheel->localPosition().x >= 0.0f ? 1.0f : -1.0f;
    return 1.0f;
}

void SimpleCharacterController::Start() {
    // 1.–2.
    if (!Input)
        engine::Log::Error("Input for CharacterController is null");
    CharacterController = GetComponent<engine::CharacterController>();
    if (Input)
        enterToken_ = Input->OnEntrerInCar.Subscribe([this] { TryEnterCar(); }, this);
    // 3.–4.
    if (!Camera)
        FindOrCreateCamera();
    PutCameraUnder(CameraParent.get());
    // 5.
    if (!GetComponent<engine::AudioListener>())
        gameObject()->AddComponent<engine::AudioListener>();
}

void SimpleCharacterController::FindOrCreateCamera() {
    // Sources are tried in order: the engine's main camera, the first camera with the tag, then a
    // new instance from the settings. All may fail, so Camera can stay null and its users check
    // it.
    engine::Camera* camera = engine::Camera::main();
    if (!camera)
        for (engine::Camera* c : engine::FindObjectsOfType<engine::Camera>(true))
            if (c->gameObject()->CompareTag(kMainCameraTag)) {
                camera = c;
                break;
            }
    if (!camera) {
        const ResourcesSettings* resources = B::ResourcesSettings();
        if (resources && resources->KiteMainCamera)
            if (engine::GameObject* go = engine::Instantiate(resources->KiteMainCamera)) {
                // Tagged so that a later search by tag can find this instance instead of making
                // another.
                go->SetTag(kMainCameraTag);
                camera = go->GetComponentInChildren<engine::Camera>(true);
            }
    }
    Camera = camera;
}

void SimpleCharacterController::PutCameraUnder(engine::Transform* parent) {
    engine::Camera* camera = Camera.get();
    if (!camera || !parent)
        return;
    engine::Transform* t = camera->transform();
    // Reparent first: the local position and rotation cleared below are measured against the new
    // parent.
    t->SetParent(parent, false);
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalRotation(Quaternion::identity());
}

void SimpleCharacterController::OnEnable() {
    if (Input)
        Input->gameObject()->SetActive(true);
}

void SimpleCharacterController::OnDisable() {
    if (Input)
        Input->gameObject()->SetActive(false);
    // PutCameraUnder gives the camera an identity rotation on return, so the stored pitch must
    // restart at 0 or the view would jump on the next Update.
    CameraVerticlaAngle = 0;
    StopAllRoutines();
}

void SimpleCharacterController::OnDestroy() {
    // The handlers capture a raw this, so both subscriptions must end before the object does.
    if (Input)
        Input->OnEntrerInCar.Unsubscribe(enterToken_);
    if (PlayerController* p = exitSource_.get())
        p->OnExitAction.Unsubscribe(exitToken_);
}

void SimpleCharacterController::Update() {
    if (!gameObject()->activeInHierarchy() || !Input)
        return;
    const engine::Vector2 move = Input->MoveInput();
    const engine::Vector2 view = Input->ViewInput();
    engine::Transform* t = transform();
    // 1. Walk.
    if (engine::CharacterController* mover = CharacterController.get())
        mover->SimpleMove((t->forward() * move.y + t->right() * move.x) * MaxSpeed);
    // 2. Turn about its own up axis.
    t->SetRotation(t->rotation() * Quaternion::AngleAxis(view.x, Vector3::up()));
    // 3. Look up and down.
    CameraVerticlaAngle = NextPitch(CameraVerticlaAngle, view.y);
    // Pitch goes on the camera and not the body, which keeps the walking direction level. It is
    // written as an absolute angle, so the clamp in NextPitch holds.
    if (engine::Camera* camera = Camera.get())
        camera->transform()->SetLocalRotation(Quaternion::AngleAxis(CameraVerticlaAngle, Vector3::right()));
}

void SimpleCharacterController::TryEnterCar() {
    // 1.
    if (!PlayerControllerForCar)
        PlayerControllerForCar = PlayerController::GetOrCreatePlayerController();
    PlayerController* player = PlayerControllerForCar.get();
    if (!player)
        return;
    // Looked up once and kept, even if the ray below then finds no car.
    if (!CameraParentInCar)
        if (CameraController* rig = player->gameObject()->GetComponentInChildren<CameraController>(true))
            CameraParentInCar = rig->CameraParentTransform;
    // 2. The car in front of the eyes, within reach. Trigger volumes around a car (its AI
    //    detection box) reach well past its body, so only solid colliders count.
    engine::Camera* camera = Camera.get();
    if (!camera)
        return;
    engine::Transform* eyes = camera->transform();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(eyes->position(), eyes->forward(), hit, kEnterDistance,
                                  engine::Physics::DefaultRaycastLayers, engine::QueryTriggerInteraction::Ignore))
        return;
    // The ray may hit a collider on a child of the car, hence the search up through the parents.
    CarController* car = hit.collider() ? hit.collider()->GetComponentInParent<CarController>() : nullptr;
    if (!car)
        return;
    // 3.
    gameObject()->SetActive(false);
    player->EnterInCar(car);
    // Drops a leftover subscription before its token is overwritten; otherwise it could no longer
    // be removed.
    if (PlayerController* old = exitSource_.get())
        old->OnExitAction.Unsubscribe(exitToken_);
    exitToken_ = player->OnExitAction.Subscribe([this](CarController* left) { OnExitFromCar(left); }, this);
    exitSource_ = player;
    PutCameraUnder(CameraParentInCar.get());
}

void SimpleCharacterController::OnExitFromCar(CarController* car) {
    // 1.
    if (PlayerController* p = exitSource_.get())
        p->OnExitAction.Unsubscribe(exitToken_);
    // Cleared before the null check on car, so the exit subscription is over whichever way this
    // returns.
    exitSource_ = nullptr;
    if (!car)
        return;
    // 2.–3.
    const float side = DriverSide(*car);
    float radius = 0.0f, height = 0.0f;
    if (const engine::CharacterController* mover = CharacterController.get()) {
        radius = mover->radius();
        height = mover->height();
    }
    const engine::Transform* ct = car->transform();
    // Half the car's width plus the walker's radius puts the capsule's side against the car's:
    // width 2, radius 0.5 and height 1.8 give 1.5 sideways and 0.9 up.
    transform()->SetPosition(ct->position() + ct->right() * side * (car->Bounds.size.x * 0.5f + radius) +
                             Vector3::up() * (height * 0.5f));
    Vector3 forward = ct->forward();
    // Flattened so the walker stands upright when the car is tilted. If the car points almost
    // straight up or down, too little is left to normalize, so the world's forward is used.
    forward.y = 0.0f;
    if (forward.sqrMagnitude() < 1e-8f)
        forward = Vector3::forward();
    transform()->SetRotation(Quaternion::LookRotation(forward.normalized(), Vector3::up()));
    // 4.
    gameObject()->SetActive(true);
    if (!Camera)
        Camera = engine::Camera::main();
    if (!Camera)
        return;
    PutCameraUnder(CameraParent.get());
}

}  // namespace curbside
