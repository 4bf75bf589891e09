/*
 * Keeps a tree of local poses and works out world values from it on demand. Setters store local
 * values and call MarkDirty, which flags the subtree stale; the next read pulls what it needs from
 * the parent chain through the Update methods and caches it. World setters convert into the
 * parent's space and end in the local setters. The scheme rests on one rule: below a dirty
 * transform everything is dirty. SetParent relinks, flags the subtree, restores the pose, and then
 * settles scene and activation, in that order.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StructureStamp.h"

namespace engine {

// One counter serves all transforms, so two of them do not share a stamp and a cache that switches
// transforms sees a different number. The first stamp is 1, which leaves 0 free to mean "nothing
// seen yet".
std::uint64_t Transform::NextChangeStamp() {
    static std::atomic<std::uint64_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::atomic<std::uint64_t> Transform::watchedPoseChanges_{0};

Transform::Transform() : changeStamp_(NextChangeStamp()) {}
Transform::~Transform() = default;

// Example with a chain A, B, C: moving A twice without a read walks the chain once, as the second
// call stops at A. If B's position is then read, A and B become clean while C stays dirty, so the
// next move of A stamps A and B and stops at C.
void Transform::MarkDirty() {
    // A dirty transform always has dirty descendants, so an already dirty one ends the walk. It has
    // not been read since it went dirty either, so its stamp is still newer than any reader saw.
    if (dirty_)
        return;
    dirty_ = true;
    positionStale_ = rotationStale_ = matrixStale_ = true;
    changeStamp_ = NextChangeStamp();
    if (poseWatched_)
        watchedPoseChanges_.fetch_add(1, std::memory_order_relaxed);
    for (Transform* c : children_) c->MarkDirty();
}

// A world value is only ever fresh on a transform whose ancestors are all clean, so each update
// below clears `dirty_` here once its parent's values (and with them the chain above) are current.
void Transform::UpdatePosition() const {
    if (parent_) {
        // The parent's full matrix is needed because its rotation and scale both move this point;
        // this transform's own matrix stays stale until someone asks for it.
        parent_->UpdateMatrix();
        worldPosition_ = parent_->localToWorld_.MultiplyPoint3x4(localPosition_);
    } else {
        worldPosition_ = localPosition_;
    }
    positionStale_ = false;
    dirty_ = false;
}

void Transform::UpdateRotation() const {
    if (parent_) {
        // A parent whose rotation is fresh has a clean chain above it, so the climb can end there.
        if (parent_->rotationStale_)
            parent_->UpdateRotation();
        // Normalizing at each level keeps rounding errors from growing along a deep chain.
        worldRotation_ = (parent_->worldRotation_ * localRotation_).normalized();
    } else {
        worldRotation_ = localRotation_;
    }
    rotationStale_ = false;
    dirty_ = false;
}

void Transform::UpdateMatrix() const {
    // Callers do not test the flag first, so the check is made here; a fresh matrix also means
    // that this transform and its ancestors are clean.
    if (!matrixStale_)
        return;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->UpdateMatrix();
        localToWorld_ = parent_->localToWorld_ * local;
    } else {
        localToWorld_ = local;
    }
    matrixStale_ = false;
    dirty_ = false;
}

// Clears only the dirty marks. The stale flags stay set, so world values are still worked out at
// their next read.
void Transform::MarkSeen() const {
    // Above a clean transform every ancestor is clean too.
    for (const Transform* t = this; t && t->dirty_; t = t->parent_) t->dirty_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    localPosition_ = p;
    localRotation_ = q.normalized();
    MarkDirty();
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    // Solves parent * local = q for the local rotation.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

// A transform's own rotation does not move its own position, so the halves are independent. The
// second setter finds the transform still dirty and does not walk the subtree again.
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::lossyScale() const {
    // Multiplies local scales axis by axis up to the root, ignoring rotation. Nothing is cached,
    // so the cost grows with depth.
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateMatrix();
    return localToWorld_;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return localToWorldMatrix().inverse();
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    return localToWorldMatrix().MultiplyPoint3x4(p);
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Inverse of TRS without a general matrix inverse: unscale(unrotate(p - position)).
    Vector3 d = Quaternion::Inverse(rotation()) * (p - position());
    Vector3 s = lossyScale();
    // An axis scaled to 0 has no inverse; it yields 0 rather than infinity.
    auto inv = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
    return {d.x * inv(s.x), d.y * inv(s.y), d.z * inv(s.z)};
}

Vector3 Transform::TransformVector(Vector3 v) const {
    return localToWorldMatrix().MultiplyVector(v);
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    Vector3 d = Quaternion::Inverse(rotation()) * v;
    Vector3 s = lossyScale();
    auto inv = [](float x) { return x != 0.0f ? 1.0f / x : 0.0f; };
    return {d.x * inv(s.x), d.y * inv(s.y), d.z * inv(s.z)};
}

void Transform::Translate(Vector3 t, Space relativeTo) {
    // In Self space the offset is rotated but not scaled, so its length counts in world units even
    // under a scaled parent.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(t) : t));
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's; swapping the order would swap the two meanings.
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angleDegrees, Space relativeTo) {
    Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

// Both the place and the facing turn: 180 degrees about the up axis through the origin takes (1,
// 0, 0) to (-1, 0, 0) and leaves the object facing the other way.
void Transform::RotateAround(Vector3 point, Vector3 axis, float angleDegrees) {
    Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 d = worldPosition - position();
    // Closer than about 1e-6 units the target gives no usable direction, so the rotation is kept.
    if (d.sqrMagnitude() < 1e-12f)
        return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds");
        return nullptr;
    }
    return children_[index];
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* t = this;
    std::size_t start = 0;
    // Each pass matches one path segment against direct children only; the first child of that
    // name wins, and a segment without a match ends the search with null. For "Body/Door_L" the
    // passes look up "Body", then "Door_L" beneath it.
    while (t && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : t->children_) {
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        }
        t = next;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return const_cast<Transform*>(t == this ? nullptr : t);
}

bool Transform::IsChildOf(const Transform* parent) const {
    // Starting at this transform makes it count as its own child, which SetParent relies on to
    // refuse self-parenting along with longer cycles.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == parent)
            return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // Roots are ordered by creation inside their scene.
        Scene* s = gameObject()->scene();
        if (!s)
            return 0;
        auto roots = s->GetRootGameObjects();
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    // Roots have no sibling list to reorder, so the call does nothing for them.
    if (!parent_)
        return;
    auto& sib = parent_->children_;
    auto it = std::find(sib.begin(), sib.end(), this);
    sib.erase(it);
    // The index counts positions after removal: with A, B, C, moving A to 1 gives B, A, C. The
    // largest valid index is then 2, so the 3 that SetAsLastSibling passes is clamped to the end.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
    StructureStamp::Bump();
}

void Transform::SetAsLastSibling() {
    if (parent_)
        SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

// The transform joins the end of the new parent's list. Only its own stamp moves here; SetParent
// restamps the descendants.
void Transform::SetParentLinks(Transform* parent) {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    changeStamp_ = NextChangeStamp();
    StructureStamp::Bump();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_)
        return;
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Cannot make '{0}' a child of itself or of one of its descendants", gameObject()->name());
        return;
    }
    Vector3 worldPos;
    Quaternion worldRot;
    Vector3 worldScale;
    // The world pose has to be read before relinking; afterwards it would be worked out against
    // the new parent.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    SetParentLinks(parent);
    // The subtree was cached against the old parent; the early-out of MarkDirty does not apply.
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
        Transform* x = stack.back();
        stack.pop_back();
        x->dirty_ = true;
        x->positionStale_ = x->rotationStale_ = x->matrixStale_ = true;
        x->changeStamp_ = NextChangeStamp();
        if (x->poseWatched_)
            watchedPoseChanges_.fetch_add(1, std::memory_order_relaxed);
        for (Transform* c : x->children_) stack.push_back(c);
    }
    if (worldPositionStays) {
        // The local fields can be written directly, as the walk above has already flagged the
        // subtree. For a world x of 10 and world scale 1 under an unrotated parent at x 4 with
        // scale 2, local x becomes 3 and local scale 0.5.
        if (parent) {
            localPosition_ = parent->InverseTransformPoint(worldPos);
            localRotation_ = (Quaternion::Inverse(parent->rotation()) * worldRot).normalized();
            Vector3 ps = parent->lossyScale();
            auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
            localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    GameObject* go = gameObject();
    // Children always live in their parent's scene.
    if (parent && parent->gameObject()->scene() != go->scene()) {
        // The list grows while it is scanned, hence the index rather than an iterator; parents
        // land ahead of their children.
        std::vector<GameObject*> tree{go};
        for (std::size_t i = 0; i < tree.size(); ++i)
            for (Transform* c : tree[i]->transform()->children_) tree.push_back(c->gameObject());
        Lifecycle::MoveToScene(tree, *parent->gameObject()->scene());
    }
    // An object is active when its own flag and its parent's effective state both are, so an
    // active object moved under an inactive parent turns inactive. This comes last, once links,
    // pose and scene are settled, and is skipped when the state stays the same.
    bool now = go->activeSelf() && (!parent || parent->gameObject()->activeInHierarchy());
    if (now != go->activeInHierarchy())
        Lifecycle::ApplyActivation(go);
}

}  // namespace engine
