#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class Space { World, Self };

// Position, rotation and scale of a game object, local to its parent, and the parent/child links.
// World values are derived from the chain of parents and cached until something above changes.
class Transform final : public Component {
public:
    Transform();
    ~Transform() override;

    // --- local ---
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);

    // --- world ---
    Vector3 position() const {
        if (positionStale_)
            UpdatePosition();
        return worldPosition_;
    }
    void SetPosition(Vector3 p);
    Quaternion rotation() const {
        if (rotationStale_)
            UpdateRotation();
        return worldRotation_;
    }
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    // World scale, approximate under rotated, non-uniformly scaled parents.
    Vector3 lossyScale() const;
    // A number that changes whenever the world pose or scale may have changed (this transform, an
    // ancestor or the parent link): a cache of anything derived from the pose compares it with the
    // value it saw to skip the work while nothing moved. Reading it brings the pose up to date.
    std::uint64_t changeStamp() const {
        MarkSeen();
        return changeStamp_;
    }
    // Marks the pose as one a cache outside the scene depends on (a static collider's place in the
    // physics world): once its change stamp was read, any change to it or above it moves
    // watchedPoseChanges(), so such a cache can tell at a glance that none of its poses moved.
    void WatchPose() { poseWatched_ = true; }
    static std::uint64_t watchedPoseChanges() { return watchedPoseChanges_.load(std::memory_order_relaxed); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }
    void SetUp(Vector3 u) { SetRotation(Quaternion::FromToRotation(Vector3::up(), u)); }
    void SetRight(Vector3 r) { SetRotation(Quaternion::FromToRotation(Vector3::right(), r)); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    // Local point → world point (position, rotation and scale).
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    // Direction: rotation only, length kept.
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    // Vector: rotation and scale, no translation.
    Vector3 TransformVector(Vector3 v) const;
    Vector3 InverseTransformVector(Vector3 v) const;

    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float angleDegrees, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float angleDegrees);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    // --- hierarchy ---
    Transform* parent() const { return parent_; }
    // Keeps the world pose by default; with worldPositionStays false the local values are kept.
    // A transform cannot become a child of itself or of one of its descendants (logged, ignored).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Child by name, or a path of names separated by '/' ("Body/Door_L").
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* parent) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class Scene;

    static std::uint64_t NextChangeStamp();
    void MarkDirty();
    // Each world value is worked out when it is first read after a change, and only what is read:
    // most readers want a position (a sound, a wheel's pose) and never the matrix.
    void UpdatePosition() const;
    void UpdateRotation() const;
    void UpdateMatrix() const;
    // Clears the changed-since-read mark up the chain, so the next change stamps again.
    void MarkSeen() const;
    void SetParentLinks(Transform* parent);  // no pose, scene or activation work

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    // Changed since anything last read this transform; a dirty transform has dirty descendants and
    // stale world values all the way down, so marking stops at one.
    mutable bool dirty_ = true;
    mutable bool positionStale_ = true;
    mutable bool rotationStale_ = true;
    mutable bool matrixStale_ = true;
    bool poseWatched_ = false;
    static std::atomic<std::uint64_t> watchedPoseChanges_;
    std::uint64_t changeStamp_;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Matrix4x4 localToWorld_;
};

}  // namespace engine
