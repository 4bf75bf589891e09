#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace curbside {

// One view of the follow camera: where the camera holder sits for the car's size, how the rig turns,
// and which effects (obstacle pull-in, G-force offset, shake, speed field of view) it uses.
// A plain record held by value in CameraController::CameraPresets.
struct CameraPreset {
    std::string PresetName;             ///< shown to designers
    bool IsFirstPerson = false;         ///< view from the car's FirstPersonCameraPos
    bool CheckObstacles = false;        ///< pull the camera in front of walls
    float LookingBackLimitAngle = 170;  ///< first person: largest yaw, degrees
    float LookingBackXOffset = 0.15f;   ///< first person: sideways head lean at the largest yaw, m
    // Marker objects, siblings of the holder, whose local pose is the holder's pose for the smallest
    // and the largest car. Init() captures and removes them.
    engine::Ref<engine::Transform> MinCameraLocalPosition;
    engine::Ref<engine::Transform> MaxCameraLocalPosition;
    float MinTargetVehicleSize = 5;           ///< car Size mapped to the min pose, m
    float MaxTargetVehicleSize = 40;          ///< car Size mapped to the max pose, m
    float VelocityMultiplier = 0;             ///< forward lead of the rig at full speed factor, m
    bool EnableGForceOffset = false;          ///< holder falls back when speeding up, closes in when braking
    float AccelerationGForceMultiplier = 20;  ///< m per (m/s per step) while speeding up
    float BrakeGForceMultiplier = 10;         ///< m per (m/s per step) while slowing down
    float GForceLerp = 0.01f;                 ///< smoothing of the speed change, per physics step
    bool EnableRotation = false;              ///< rig follows the car and accepts yaw/pitch; else world axes
    bool OnlyYRotation = false;               ///< rig follows only the car's heading
    float MinVerticalAngle = -15;             ///< lowest manual pitch, degrees
    float MaxVerticalAngle = 40;              ///< highest manual pitch, degrees
    float SetRotationSpeed = 5;               ///< turning rate of rig and pivots, 1/s
    float AdditionalRotationMultiplier = 0.5f;        ///< share of the drift angle the camera follows
    float StandardFOV = 60;                           ///< field of view at rest, degrees
    float BoostFOV = 75;                              ///< field of view at full boost, degrees
    float SpeedFOVOffset = 30;                        ///< degrees added at full speed factor
    float ChangeFovSpeed = 5;                         ///< rate of the field-of-view change, 1/s
    float SplitScreenFOVMultiplayer = 0.66f;          ///< kept for designers; split screen is never active
    bool EnableShake = true;                          ///< shake the holder at speed
    engine::Vector2 ShakeCameraRadius{0.08f, 0.08f};  ///< largest shake offset in x and y, m
    float ShakeSpeed = 1;                             ///< speed of the shake motion, m/s at full shake
    float MinSpeedForStartShake = 15;                 ///< m/s where the shake begins
    float MaxSpeedForMaxShake = 60;                   ///< m/s of full shake

    // Captured holder poses (filled by Init() from the markers).
    engine::Vector3 GetMinLocalPosition;
    engine::Quaternion GetMinLocalRotation = engine::Quaternion::identity();
    engine::Vector3 GetMaxLocalPosition;
    engine::Quaternion GetMaxLocalRotation = engine::Quaternion::identity();

    ENGINE_FIELDS(PresetName, IsFirstPerson, CheckObstacles, LookingBackLimitAngle, LookingBackXOffset,
                  MinCameraLocalPosition, MaxCameraLocalPosition, MinTargetVehicleSize, MaxTargetVehicleSize,
                  VelocityMultiplier, EnableGForceOffset, AccelerationGForceMultiplier, BrakeGForceMultiplier,
                  GForceLerp, EnableRotation, OnlyYRotation, MinVerticalAngle, MaxVerticalAngle,
                  SetRotationSpeed, AdditionalRotationMultiplier, StandardFOV, BoostFOV, SpeedFOVOffset,
                  ChangeFovSpeed, SplitScreenFOVMultiplayer, EnableShake, ShakeCameraRadius, ShakeSpeed,
                  MinSpeedForStartShake, MaxSpeedForMaxShake)

    // Captures the marker poses and removes the marker objects. A first-person view sits on the
    // car's own anchor, so its markers are only removed.
    void Init();
    // Holder local position for a car of this size (zero in first person).
    engine::Vector3 GetLocalPosition(float targetSize) const;
    // Holder local rotation for a car of this size (identity in first person).
    engine::Quaternion GetLocalRotation(float targetSize) const;

private:
    // Where the size falls between the min and the max size, 0..1.
    float SizeFactor(float targetSize) const;
};

}  // namespace curbside
