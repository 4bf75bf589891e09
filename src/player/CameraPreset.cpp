/*
 * Turns a view's two marker objects into a stored pose range, then blends within that range by car
 * size. Init() has to run before the getters, because they read the captured poses and not the
 * markers. Both getters take their blend from SizeFactor(), so position and rotation stay in step,
 * while first person bypasses it.
 */
#include "src/player/CameraPreset.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Mathf.h"

namespace curbside {

namespace {
void DestroyMarker(engine::Ref<engine::Transform>& marker) {
    if (engine::Transform* t = marker.get())
        engine::Destroy(t->gameObject());
}
}  // namespace

void CameraPreset::Init() {
    if (IsFirstPerson) {
        DestroyMarker(MinCameraLocalPosition);
        DestroyMarker(MaxCameraLocalPosition);
        return;
    }
    // The pose is copied before the marker is destroyed; without a marker the stored min pose
    // stands.
    if (engine::Transform* min = MinCameraLocalPosition.get()) {
        GetMinLocalPosition = min->localPosition();
        GetMinLocalRotation = min->localRotation();
        DestroyMarker(MinCameraLocalPosition);
    }
    if (engine::Transform* max = MaxCameraLocalPosition.get()) {
        GetMaxLocalPosition = max->localPosition();
        GetMaxLocalRotation = max->localRotation();
        DestroyMarker(MaxCameraLocalPosition);
    } else {
        // With both ends equal, the blend gives the same pose for every car size.
        GetMaxLocalPosition = GetMinLocalPosition;
        GetMaxLocalRotation = GetMinLocalRotation;
    }
}

float CameraPreset::SizeFactor(float targetSize) const {
    // Equal sizes would divide by zero; such a preset has one pose, so the min pose stands.
    if (MaxTargetVehicleSize == MinTargetVehicleSize)
        return 0.0f;
    // The limits may be given in either order: size 12 gives 7/35 = 0.2 for 5..40 and -28/-35 =
    // 0.8 for 40..5.
    float clamped =
        engine::Mathf::Clamp(targetSize, engine::Mathf::Min(MinTargetVehicleSize, MaxTargetVehicleSize),
                             engine::Mathf::Max(MinTargetVehicleSize, MaxTargetVehicleSize));
    return (clamped - MinTargetVehicleSize) / (MaxTargetVehicleSize - MinTargetVehicleSize);
}

engine::Vector3 CameraPreset::GetLocalPosition(float targetSize) const {
    if (IsFirstPerson)
        return engine::Vector3::zero();
    return engine::Vector3::Lerp(GetMinLocalPosition, GetMaxLocalPosition, SizeFactor(targetSize));
}

engine::Quaternion CameraPreset::GetLocalRotation(float targetSize) const {
    if (IsFirstPerson)
        return engine::Quaternion::identity();
    return engine::Quaternion::Lerp(GetMinLocalRotation, GetMaxLocalRotation, SizeFactor(targetSize));
}

}  // namespace curbside
