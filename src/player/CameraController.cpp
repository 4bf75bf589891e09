/*
 * Moves a camera rig with the player's car. Initialize binds the car, finds a camera and restores
 * the stored view; SetNextCamera changes the view and eases into it with SoftMoveRoutine.
 * FixedUpdate measures the change of speed, and LateUpdate sets the rig's rotation, pivots and
 * position, then the field of view, and lastly the holder under the pivots. The resting place of
 * the holder is kept in localCameraPos_: obstacles, shake and the G-force offset are applied on
 * top of it each frame and never written back into it.
 */
#include "src/player/CameraController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "src/foundation/B.h"
#include "src/player/CameraRules.h"
#include "src/player/CarControllerInput.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/TrailerController.h"
#include "src/vehicles/VehicleController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CameraController)

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr const char* kMainCameraTag = "MainCamera";
// Matches no real frame number, so the next TargetPoint call works the point out afresh.
constexpr int kNotCached = -1;
}  // namespace

// Null for an empty list or an index outside it; callers then leave the rig as it is.
const CameraPreset* CameraController::ActivePreset() const {
    if (activePresetIndex_ < 0 || activePresetIndex_ >= static_cast<int>(CameraPresets.size()))
        return nullptr;
    return &CameraPresets[activePresetIndex_];
}

bool CameraController::SoftMoveRunning() const {
    return softMoveCameraRoutine_ && IsRoutineRunning(softMoveCameraRoutine_);
}

Vector3 CameraController::TargetPoint() {
    VehicleController* car = Car();
    if (!car || !car->RB)
        return transform()->position();
    // The point is worked out once per frame, and later calls in that frame get the same answer.
    // Initialize resets the stamp so a newly bound car is not given the point of the previous one.
    if (currentFrame_ == engine::Time::frameCount())
        return targetPoint_;
    currentFrame_ = engine::Time::frameCount();
    const CameraPreset* p = ActivePreset();
    if (p && p->IsFirstPerson && car->FirstPersonCameraPos)
        targetPoint_ = car->FirstPersonCameraPos->position();
    else
        targetPoint_ = car->transform()->TransformPoint(car->Bounds.center);
    return targetPoint_;
}

float CameraController::TargetSize() const {
    CarController* car = Car();
    if (!car)
        return 0.0f;
    // A car of size 4 with a trailer of size 6 counts as 10, and the presets work out the holder's
    // place from that sum.
    float size = car->Size;
    if (VehicleController* trailer = car->ConnectedTrailer.get())
        size += trailer->Size;
    return size;
}

void CameraController::Awake() {
    // Presets are initialised before UpdateActiveCamera asks the first of them for a position.
    for (CameraPreset& preset : CameraPresets) preset.Init();
    activePresetIndex_ = 0;
    UpdateActiveCamera(true);
}

void CameraController::Start() {
    InitializePlayer::Start();
    if (CarControllerInput* input = UserControl.get())
        input->OnChangeViewAction.Subscribe([this] { SetNextCamera(); }, this);
}

void CameraController::OnDestroy() {
    if (CarControllerInput* input = UserControl.get())
        input->OnChangeViewAction.UnsubscribeOwner(this);
    UnsubscribeCar();
}

void CameraController::UnsubscribeCar() {
    if (CarController* car = Car()) {
        car->OnConnectTrailer.UnsubscribeOwner(this);
        car->AfterResetVehicleAction.UnsubscribeOwner(this);
    }
}

bool CameraController::Initialize(VehicleController* vehicle) {
    if (Car())
        Car()->OnConnectTrailer.UnsubscribeOwner(this);
    // A binding that the base refuses, or that leaves no car, ends here, before any event is
    // subscribed or a camera is looked for.
    if (!InitializePlayer::Initialize(vehicle) || !Car())
        return IsInitialized();

    CarController* car = Car();
    currentFrame_ = kNotCached;
    car->OnConnectTrailer.Subscribe([this] { SoftMoveCamera(); }, this);
    car->AfterResetVehicleAction.Subscribe([this] { OnResetCar(); }, this);

    CenterPivots();

    // The rig jumps to the car, so the first frames do not show a sweep from wherever it stood
    // before.
    transform()->SetPosition(TargetPoint());
    transform()->SetRotation(car->transform()->rotation());

    if (!MainCamera)
        FindOrCreateCamera();
    // Taken before UpdateFieldOfView starts to change it; Uninitialize gives this value back to
    // the camera.
    if (MainCamera)
        preInitializedFOV_ = MainCamera->fieldOfView();

    // The view is remembered per player under a key made from playerIndex_, as SetNextCamera
    // stored it. Without an entry the first preset is used.
    activePresetIndex_ = engine::PlayerPrefs::GetInt(CameraRules::CameraIndexKey(playerIndex_), 0);
    // A stored choice from a rig with more presets falls back to the first view.
    if (activePresetIndex_ < 0 || activePresetIndex_ >= static_cast<int>(CameraPresets.size()))
        activePresetIndex_ = 0;
    UpdateActiveCamera(true);
    return IsInitialized();
}

// Tries the main camera, then any camera whose object carries the main tag, and only then creates
// one from the resources. If all three fail MainCamera stays empty, and the rig still moves but no
// field of view is set.
void CameraController::FindOrCreateCamera() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        for (engine::Camera* c : engine::FindObjectsOfType<engine::Camera>(true)) {
            if (c->gameObject()->CompareTag(kMainCameraTag)) {
                camera = c;
                break;
            }
        }
    }
    if (!camera) {
        const ResourcesSettings* resources = B::ResourcesSettings();
        if (resources && resources->KiteMainCamera) {
            if (engine::GameObject* go = engine::Instantiate(resources->KiteMainCamera)) {
                go->SetTag(kMainCameraTag);
                go->transform()->SetParent(CameraParentTransform ? CameraParentTransform.get() : transform(),
                                           false);
                go->transform()->SetLocalPosition(Vector3::zero());
                go->transform()->SetLocalRotation(Quaternion::identity());
                // The camera may sit on a child of the created object, so the children are
                // searched as well.
                camera = go->GetComponentInChildren<engine::Camera>(true);
            }
        }
    }
    MainCamera = camera;
}

void CameraController::Uninitialize() {
    // The events are reached through Car(), so they are dropped before the base class ends the
    // binding.
    UnsubscribeCar();
    if (MainCamera)
        MainCamera->SetFieldOfView(preInitializedFOV_);
    InitializePlayer::Uninitialize();
}

void CameraController::SetNextCamera() {
    if (CameraPresets.empty())
        return;
    activePresetIndex_ =
        CameraRules::NextPresetIndex(activePresetIndex_, static_cast<int>(CameraPresets.size()));
    // First-person views shift this pivot sideways for the head lean, while the other views set
    // only its rotation. Without the reset the last lean would stay in the next view.
    limitedHorizontalRotation_ = 0;
    if (HorizontalRotation)
        HorizontalRotation->SetLocalPosition(Vector3::zero());
    // Stored before the move starts, because SoftMoveCamera may skip a view the car cannot show
    // and come back here. The inner call then stores its own index last, so the saved choice is
    // the view finally reached.
    engine::PlayerPrefs::SetInt(CameraRules::CameraIndexKey(playerIndex_), activePresetIndex_);
    SoftMoveCamera(true);
}

// Both pivots straight ahead, with nothing left to turn toward.
void CameraController::CenterPivots() {
    targetHorizontalRotation_ = 0;
    if (HorizontalRotation)
        HorizontalRotation->SetLocalRotation(Quaternion::identity());
    targetVerticalRotation_ = 0;
    if (VerticalRotation)
        VerticalRotation->SetLocalRotation(Quaternion::identity());
}

void CameraController::SoftMoveCamera(bool needCheckObstacles) {
    // Checks that the car can show the preset, without snapping the holder to it. Skipping a
    // preset may already start a move in a nested call; the stop that follows leaves a single
    // routine driving the holder.
    UpdateActiveCamera(false);
    if (softMoveCameraRoutine_)
        StopRoutine(softMoveCameraRoutine_);
    softMoveCameraRoutine_ = {};
    // Routines only run on an active rig; an unbound camera is placed again at its next binding.
    if (gameObject()->activeInHierarchy())
        softMoveCameraRoutine_ = StartRoutine(SoftMoveRoutine(needCheckObstacles));
}

// With false this only skips presets the car cannot show; with true it also puts the holder and,
// where the preset allows rotation, the pivots in place at once.
void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
    const CameraPreset* p = ActivePreset();
    if (!p)
        return;
    VehicleController* car = Car();
    if (p->IsFirstPerson && !(car && car->FirstPersonCameraPos)) {
        // Skip a view this car cannot show; give up once every preset was tried, so a rig of
        // first-person views alone on a car without an anchor stays where it is.
        if (skippedPresets_ < static_cast<int>(CameraPresets.size())) {
            // Raised before the nested call and lowered after it, so the counter is the nesting
            // depth and returns to its old value afterwards. Three first-person presets without an
            // anchor give three nested changes, and the fourth check stops.
            ++skippedPresets_;
            SetNextCamera();
            --skippedPresets_;
        }
        // From here p would be the skipped preset, so its pose must not be applied over what the
        // nested call chose.
        return;
    }
    if (!fastCameraRotation)
        return;

    if (p->EnableRotation) {
        CenterPivots();
    }
    float size = TargetSize();
    engine::Transform* holder = CameraParentTransform.get();
    if (p->IsFirstPerson) {
        if (holder)
            holder->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
        // CheckObstacles takes 0.2 off this, which leaves −0.2, so no ray is cast from a snapped
        // first-person view.
        rayDistance_ = 0;
        localCameraPos_ = Vector3::zero();
    } else {
        Vector3 position = p->GetLocalPosition(size);
        if (holder)
            holder->SetLocalPositionAndRotation(position, p->GetLocalRotation(size));
        // The undisturbed pose, to which CheckObstacles returns the holder whenever no wall is in
        // the way.
        localCameraPos_ = position;
        rayDistance_ = position.magnitude();
    }
}

engine::Routine CameraController::SoftMoveRoutine(bool needCheckObstacles) {
    // The routine lives across frames: the holder is held weakly and the preset looked up again each
    // frame, so a destroyed holder or a changed preset list ends the move instead of leaving it
    // pointing at something gone.
    const engine::Ref<engine::Transform> holderRef = CameraParentTransform;
    if (!holderRef || !ActivePreset()) {
        softMoveCameraRoutine_ = {};
        co_return;
    }
    // The move eases these copies and does not read the holder back, so a pull towards a wall or a
    // G-force offset does not leak into the next step.
    Vector3 position = holderRef->localPosition();
    Quaternion rotation = holderRef->localRotation();
    while (true) {
        engine::Transform* holder = holderRef.get();
        const CameraPreset* p = ActivePreset();
        if (!holder || !p) {
            softMoveCameraRoutine_ = {};
            co_return;
        }
        // Read anew each frame, so a trailer coupled or dropped during the move changes where it
        // ends.
        const float size = TargetSize();
        const Vector3 targetPosition = p->GetLocalPosition(size);
        const Quaternion targetRotation = p->GetLocalRotation(size);
        // Each step covers only a share of the gap left, so the end is a tolerance: a squared
        // distance of 1e-10 is 0.00001 in length, and a dot product near 1 means nearly equal
        // rotations.
        if ((position - targetPosition).sqrMagnitude() < 1e-10f &&
            Quaternion::Dot(rotation, targetRotation) > 0.999999f) {
            rayDistance_ = holder->localPosition().magnitude() + DistanceToObstacle;
            softMoveCameraRoutine_ = {};
            co_return;
        }
        // With a ChangeCameraSpeed of 6 and a frame of 0.05 s, k is 0.3: three tenths of the
        // remaining gap.
        float k = engine::Time::deltaTime() * ChangeCameraSpeed;
        position = Vector3::Lerp(position, targetPosition, k);
        rotation = Quaternion::Lerp(rotation, targetRotation, k);
        holder->SetLocalPositionAndRotation(position, rotation);
        // The resting pose travels with the move, so CheckObstacles restores the current step and
        // not the old or final place.
        localCameraPos_ = holder->localPosition();
        rayDistance_ = localCameraPos_.magnitude() + DistanceToObstacle;
        // While the routine runs, LateUpdate leaves obstacles and G-force to it. A move started
        // without the obstacle check still gets the G-force offset.
        if (!(needCheckObstacles && CheckObstacles()))
            ApplyGForce();
        co_await engine::WaitForEndOfFrame{};
    }
}

void CameraController::FixedUpdate() {
    VehicleController* car = Car();
    const CameraPreset* p = ActivePreset();
    if (!car || !p)
        return;
    // Speed gained since the last physics step: 20 to 20.4 feeds 0.4 into the smoothing, and
    // braking feeds a negative value. ApplyGForce turns the smoothed result into an offset.
    float d = car->CurrentSpeed - prevCarSpeed_;
    carSpeedDelta_ = CameraRules::SmoothSpeedDelta(carSpeedDelta_, d, p->GForceLerp);
    prevCarSpeed_ = car->CurrentSpeed;
}

void CameraController::LateUpdate() {
    CarController* car = Car();
    const CameraPreset* p = ActivePreset();
    if (!car || !p)
        return;
    const float dt = engine::Time::deltaTime();
    // Unscaled time drives the pivots, so the player can still look around while the game is
    // slowed or paused; rig rotation and field of view use scaled time.
    const float u = engine::Time::unscaledDeltaTime();
    const float s = CameraRules::SpeedFactor(car->CurrentSpeed);

    // The targets come first because UpdatePivots eases towards them in the same frame.
    UpdateRotationTargets(*p, dt);
    UpdateRigRotation(*p, dt);
    UpdatePivots(*p, u);

    Vector3 position = TargetPoint();
    // At speed the rig is moved along the car's forward axis, by the preset's multiplier times the
    // speed factor.
    if (p->VelocityMultiplier > 0)
        position += car->transform()->forward() * (p->VelocityMultiplier * s);
    transform()->SetPosition(position);

    UpdateFieldOfView(*p, dt);

    // CheckObstacles puts the holder back to its resting pose before the G-force offset is added,
    // so the offset does not build up from frame to frame. When a wall has pulled the camera in,
    // the offset is left out and cannot push it back into the wall.
    if (!SoftMoveRunning() && !CheckObstacles())
        ApplyGForce();
    // Runs after the holder is placed, so the shake worked out here shows the next time
    // CheckObstacles sets the pose.
    UpdateEffects();
}

void CameraController::UpdateRotationTargets(const CameraPreset& p, float dt) {
    if (!p.EnableRotation) {
        targetHorizontalRotation_ = 0;
        targetVerticalRotation_ = 0;
        return;
    }
    CarController* car = Car();
    engine::Vector2 view{0, 0};
    Vector3 flat = car->RB ? car->RB->velocity() : Vector3::zero();
    flat.y = 0;
    if (CarControllerInput* input = UserControl.get()) {
        view = input->ViewDelta();
        manualRotation_ = input->ManualCameraRotation();
    }
    // Only level movement counts, so a car dropping straight down is not moving. The squared limit
    // of 0.1 is a speed of about 0.32.
    const bool moving = flat.sqrMagnitude() > 0.1f;

    // The step works on a copy of the two angles and the timer, which are written back below. Its
    // result says whether the camera may steer itself this frame.
    CameraRules::ViewTargets targets{targetHorizontalRotation_, targetVerticalRotation_,
                                     timerAfterMouseMove_};
    const bool automatic = CameraRules::ManualViewStep(targets, manualRotation_, view, car->CurrentSpeed, dt,
                                                       p, DellayAfterMouseMove);
    targetHorizontalRotation_ = targets.yaw;
    targetVerticalRotation_ = targets.pitch;
    timerAfterMouseMove_ = targets.timer;
    if (automatic) {
        CameraRules::AutoYawInput in;
        in.moving = moving;
        in.grounded = car->VehicleIsGrounded;
        in.reversing = car->CurrentGear() < 0;
        // The seat side is read from the anchor: a positive local x lies right of the car's
        // middle. It is used for first-person views only.
        in.rightHandSeat =
            p.IsFirstPerson && car->FirstPersonCameraPos && car->FirstPersonCameraPos->localPosition().x > 0;
        in.speed = car->CurrentSpeed;
        in.velocityAngle = car->VelocityAngle;
        in.rotationMultiplier = p.AdditionalRotationMultiplier;
        targetHorizontalRotation_ = CameraRules::AutoYawTarget(targetHorizontalRotation_, in);
        // Automatic view brings the pitch back to level; only manual looking tilts it.
        targetVerticalRotation_ = 0;
    }
}

// Picks one target rotation and eases the rig towards it. The order of the cases matters: a preset
// without rotation wins over all, then the first-person anchor, then yaw only, then flight, and
// last the ground under the wheels.
void CameraController::UpdateRigRotation(const CameraPreset& p, float dt) {
    CarController* car = Car();
    engine::Transform* carTransform = car->transform();
    Quaternion r;
    Vector3 flat = car->RB ? car->RB->velocity() : Vector3::zero();
    flat.y = 0;
    const bool moving = flat.sqrMagnitude() > 0.1f;
    if (!p.EnableRotation) {
        r = Quaternion::identity();
    } else if (p.IsFirstPerson && car->FirstPersonCameraPos) {
        r = car->FirstPersonCameraPos->rotation();
    } else if (p.OnlyYRotation) {
        Vector3 forward = carTransform->forward();
        forward.y = 0;
        // A car standing on its nose or tail has almost no level heading to look along, so the rig
        // keeps its present rotation.
        r = forward.sqrMagnitude() > 1e-8f ? Quaternion::LookRotation(forward, Vector3::up())
                                           : transform()->rotation();
    } else if (!car->VehicleIsGrounded && car->CurrentSpeed > 1 && moving) {
        // In the air the rig looks along the flight path, so a tumbling car does not spin the
        // view. The moving test also covers a missing rigid body, which counts as zero velocity,
        // so RB is set here.
        r = Quaternion::LookRotation(car->RB->velocity(), Vector3::up());
    } else {
        Vector3 sum;
        int grounded = 0;
        for (const engine::Ref<Wheel>& wheel : car->Wheels) {
            if (wheel && wheel->IsGrounded()) {
                sum += wheel->GetHit().normal;
                ++grounded;
            }
        }
        // The mean normal of the wheels that touch: with two of four on the ground the sum is
        // halved. With none, world up is used and no division by zero happens.
        Vector3 n = grounded > 0 ? sum / static_cast<float>(grounded) : Vector3::up();
        r = Quaternion::LookRotation(carTransform->forward(), CameraRules::BlendedUp(n));
    }
    transform()->SetRotation(Quaternion::Lerp(transform()->rotation(), r, p.SetRotationSpeed * dt));
}

void CameraController::UpdatePivots(const CameraPreset& p, float u) {
    if (engine::Transform* yaw = HorizontalRotation.get()) {
        if (p.IsFirstPerson) {
            // The first-person yaw is kept as a plain angle, since HeadLean needs the same number
            // to shift the pivot.
            limitedHorizontalRotation_ =
                CameraRules::FirstPersonYawStep(limitedHorizontalRotation_, targetHorizontalRotation_,
                                                p.LookingBackLimitAngle, p.SetRotationSpeed, u);
            yaw->SetLocalRotation(Quaternion::AngleAxis(limitedHorizontalRotation_, Vector3::up()));
            yaw->SetLocalPosition(CameraRules::HeadLean(limitedHorizontalRotation_, p));
        } else {
            yaw->SetLocalRotation(Quaternion::Lerp(yaw->localRotation(),
                                                   Quaternion::Euler(0, targetHorizontalRotation_, 0),
                                                   u * p.SetRotationSpeed));
        }
    }
    if (engine::Transform* pitch = VerticalRotation.get())
        pitch->SetLocalRotation(Quaternion::Lerp(pitch->localRotation(),
                                                 Quaternion::Euler(targetVerticalRotation_, 0, 0),
                                                 u * p.SetRotationSpeed));
}

void CameraController::UpdateFieldOfView(const CameraPreset& p, float dt) {
    engine::Camera* camera = MainCamera.get();
    if (!camera)
        return;
    CarController* car = Car();
    float target =
        CameraRules::TargetFieldOfView(p, car->InBoost, car->CurrentAcceleration, car->CurrentSpeed);
    float current = camera->fieldOfView();
    // At a change speed of 5 and a frame of 0.02 s the share is 0.1, so 60 degrees heading for 70
    // becomes 61. The clamp stops a long frame from overshooting.
    camera->SetFieldOfView(current + Mathf::Clamp01(p.ChangeFovSpeed * dt) * (target - current));
}

// Returns true when a wall decided the holder's place. Otherwise the holder, if there is an active
// preset, is back at its resting pose plus shake and the caller may add more.
bool CameraController::CheckObstacles() {
    const CameraPreset* p = ActivePreset();
    engine::Transform* holder = CameraParentTransform.get();
    if (!p || !holder)
        return false;
    if (p->CheckObstacles) {
        const Vector3 root = transform()->position();
        // Only the direction comes from the holder's present place; the reach comes from
        // rayDistance_. A camera already pulled in close therefore still tests the full distance
        // and moves out again once the way is clear.
        Vector3 dir = holder->position() - root;
        float length = dir.magnitude();
        dir = length > 1e-5f ? dir / length : Vector3::zero();
        // The ray starts 0.2 out from the root, so the same amount comes off its length: a
        // distance of 5 is tested from 0.2 to 5.0.
        const float rayLength = rayDistance_ - 0.2f;

        // Cleared first, because the collider is read below even when no ray is cast, and an old
        // hit would then pull the camera in.
        hit_ = engine::RaycastHit{};
        // Walls block the view; moving bodies (cars, the player's own included) and trigger volumes
        // do not, so the ray passes over them unopened. Of several walls the nearest one counts, so
        // the camera never ends up behind any of them. A zero direction or a holder inside the
        // start offset has nothing to look through.
        if (dir != Vector3::zero() && rayLength > 0)
            engine::Physics::RaycastStatic(root + dir * 0.2f, dir, hit_, rayLength,
                                           static_cast<std::uint32_t>(ObstacleMask));
        if (hit_.collider()) {
            holder->SetPosition(CameraRules::PullInFront(hit_.point, root, DistanceToObstacle));
            return true;
        }
    }
    holder->SetLocalPosition(localCameraPos_ + currentShakeCameraPos_);
    return false;
}

void CameraController::ApplyGForce() {
    const CameraPreset* p = ActivePreset();
    engine::Transform* holder = CameraParentTransform.get();
    if (!p || !holder || !p->EnableGForceOffset)
        return;
    Vector3 local = holder->localPosition();
    // A positive offset moves the holder back along its parent's z axis, a negative one forward.
    // This changes the present position, so it must follow a fresh placement of the holder.
    local.z -= CameraRules::GForceOffset(carSpeedDelta_, *p);
    holder->SetLocalPosition(local);
}

void CameraController::UpdateEffects() {
    const CameraPreset* p = ActivePreset();
    if (!p || !p->EnableShake) {
        // A view without shake must not keep the last offset, which CheckObstacles would go on
        // adding.
        currentShakeCameraPos_ = Vector3::zero();
        return;
    }
    VehicleController* car = Car();
    CameraRules::ShakeStep(currentShakeCameraPos_, targetShakeCameraPos_, car ? car->CurrentSpeed : 0.0f, *p,
                           engine::Time::deltaTime());
}

void CameraController::OnResetCar() {
    // The rig jumps to the car's new place instead of waiting for the next LateUpdate.
    transform()->SetPosition(TargetPoint());
    const CameraPreset* p = ActivePreset();
    // While the timer kept by ManualViewStep still runs, the view the player has turned to is left
    // alone; otherwise pivots and holder snap back to the preset.
    if (p && p->EnableRotation && timerAfterMouseMove_ <= 0)
        UpdateActiveCamera(true);
}

}  // namespace curbside
