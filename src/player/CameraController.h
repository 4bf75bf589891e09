#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "src/player/CameraPreset.h"
#include "src/player/InitializePlayer.h"

namespace curbside {

class CarControllerInput;

// The player's follow camera. It drives a small rig:
//   root (this object) — placed on the car's target point, turned towards the preset's orientation
//     HorizontalRotation — yaw pivot, turned by hand or automatically (reverse look-back, drift)
//       VerticalRotation — pitch pivot
//         CameraParentTransform — the holder: the preset's pose for the car's size, pulled in front
//                                 of walls, pushed by acceleration and shaken at speed
//           MainCamera — its field of view widens with speed and boost
// The change-view command cycles the presets; the choice survives restarts.
class CameraController : public InitializePlayer {
public:
    // --- designer fields ---
    engine::Ref<CarControllerInput> UserControl;           ///< manual view input and the change-view event
    std::vector<CameraPreset> CameraPresets;               ///< the views, in cycling order
    engine::Ref<engine::Transform> HorizontalRotation;     ///< yaw pivot
    engine::Ref<engine::Transform> VerticalRotation;       ///< pitch pivot
    engine::Ref<engine::Transform> CameraParentTransform;  ///< camera holder
    engine::Ref<engine::Camera> MainCamera;                ///< found or created at binding when not set
    float ChangeCameraSpeed = 5;                           ///< rate of the soft move, 1/s
    float DellayAfterMouseMove = 5;                        ///< s a hand-turned view is held while driving
    std::int32_t ObstacleMask = 0;                         ///< layers that block the camera
    float DistanceToObstacle = 0.1f;                       ///< m kept between camera and wall
    // Split-screen viewports: kept for designers, split screen is never active.
    engine::Vector2 CameraRectSize{1, 0.5f};
    engine::Vector2 CameraRectPosP1{0, 0.5f};
    engine::Vector2 CameraRectPosP2{0, 0};

    ENGINE_FIELDS_WITH_BASE(InitializePlayer, UserControl, CameraPresets, HorizontalRotation,
                            VerticalRotation, CameraParentTransform, MainCamera, ChangeCameraSpeed,
                            DellayAfterMouseMove, ObstacleMask, DistanceToObstacle, CameraRectSize,
                            CameraRectPosP1, CameraRectPosP2)

    // The point the rig follows: the first-person anchor in first person, else the centre of the
    // car's bounds; the rig's own position without a car. Worked out at most once per frame.
    engine::Vector3 TargetPoint();
    // The active preset, or null before one was chosen.
    const CameraPreset* ActivePreset() const;
    int ActivePresetIndex() const { return activePresetIndex_; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    bool Initialize(VehicleController* vehicle) override;
    void Uninitialize() override;

    // The change-view command: next preset, remembered, reached with a soft move.
    void SetNextCamera();
    void SoftMoveCamera() { SoftMoveCamera(true); }
    void SoftMoveCamera(bool needCheckObstacles);
    // Picks the active preset; with fastCameraRotation the holder jumps to its pose at once.
    void UpdateActiveCamera(bool fastCameraRotation);
    // Pulls the holder in front of a wall between it and the root; true when it did.
    bool CheckObstacles();
    void ApplyGForce();
    // The speed shake.
    void UpdateEffects();
    // After the car was put back on its wheels.
    void OnResetCar();

    // Read-outs for tests and the debug overlay.
    float TargetHorizontalRotation() const { return targetHorizontalRotation_; }
    float TargetVerticalRotation() const { return targetVerticalRotation_; }
    float LimitedHorizontalRotation() const { return limitedHorizontalRotation_; }
    float CarSpeedDelta() const { return carSpeedDelta_; }
    float TimerAfterMouseMove() const { return timerAfterMouseMove_; }
    float RayDistance() const { return rayDistance_; }
    engine::Vector3 LocalCameraPos() const { return localCameraPos_; }
    engine::Vector3 CurrentShakeCameraPos() const { return currentShakeCameraPos_; }
    bool SoftMoveRunning() const;

private:
    void CenterPivots();
    engine::Routine SoftMoveRoutine(bool needCheckObstacles);
    // Car size, plus the hitched trailer's; 0 without a car.
    float TargetSize() const;
    void FindOrCreateCamera();
    void UnsubscribeCar();
    // Frame steps, in order.
    void UpdateRotationTargets(const CameraPreset& p, float dt);
    void UpdateRigRotation(const CameraPreset& p, float dt);
    void UpdatePivots(const CameraPreset& p, float u);
    void UpdateFieldOfView(const CameraPreset& p, float dt);

    int activePresetIndex_ = -1;
    int currentFrame_ = 0;
    float timerAfterMouseMove_ = 0;
    float targetHorizontalRotation_ = 0;
    float limitedHorizontalRotation_ = 0;
    float targetVerticalRotation_ = 0;
    engine::RoutineHandle softMoveCameraRoutine_;
    float carSpeedDelta_ = 0;
    float prevCarSpeed_ = 0;
    int playerIndex_ = 0;
    float preInitializedFOV_ = 0;
    engine::Vector3 targetPoint_;
    engine::Vector3 localCameraPos_;
    engine::Vector3 currentShakeCameraPos_;
    engine::Vector3 targetShakeCameraPos_;
    float rayDistance_ = 0;
    engine::RaycastHit hit_;
    bool manualRotation_ = false;
    // Guards the skip over first-person presets a car cannot show.
    int skippedPresets_ = 0;
};

}  // namespace curbside
