/*
 * Changes one coordinate of a position while writing the others back as read, and tests ancestry
 * in the transform tree. World and local setters share two templates that take the coordinate as
 * an index, 0 for x up to 2 for z. The setters expect a non-null pointer, whereas the ancestry
 * test accepts null.
 */
#include "src/foundation/TransformExtensions.h"

#include "engine/ui/RectTransform.h"

namespace curbside {

using engine::Transform;
using engine::Vector3;

namespace {
template <int Axis>
void SetWorld(Transform* transform, float value) {
    Vector3 p = transform->position();
    p[Axis] = value;
    transform->SetPosition(p);
}
template <int Axis>
void SetLocal(Transform* transform, float value) {
    Vector3 p = transform->localPosition();
    p[Axis] = value;
    transform->SetLocalPosition(p);
}
}  // namespace

void TransformExtensions::SetGlobalX(Transform* transform, float value) {
    SetWorld<0>(transform, value);
}
void TransformExtensions::SetGlobalY(Transform* transform, float value) {
    SetWorld<1>(transform, value);
}
void TransformExtensions::SetGlobalZ(Transform* transform, float value) {
    SetWorld<2>(transform, value);
}
void TransformExtensions::SetLocalX(Transform* transform, float value) {
    SetLocal<0>(transform, value);
}
void TransformExtensions::SetLocalY(Transform* transform, float value) {
    SetLocal<1>(transform, value);
}
void TransformExtensions::SetLocalZ(Transform* transform, float value) {
    SetLocal<2>(transform, value);
}

void TransformExtensions::SetAnchoredX(engine::RectTransform* rect, float value) {
    engine::Vector2 p = rect->anchoredPosition();
    p.x = value;
    rect->SetAnchoredPosition(p);
}
void TransformExtensions::SetAnchoredY(engine::RectTransform* rect, float value) {
    engine::Vector2 p = rect->anchoredPosition();
    p.y = value;
    rect->SetAnchoredPosition(p);
}
void TransformExtensions::SetAnchoredZ(engine::RectTransform* rect, float value) {
    // Goes through the 3D position because the Vector2 used for x and y has no z.
    Vector3 p = rect->anchoredPosition3D();
    p.z = value;
    rect->SetAnchoredPosition3D(p);
}

bool TransformExtensions::CheckParent(const Transform* tr, const Transform* parent) {
    // Null counts as unrelated; tr has to be ruled out here because the loop dereferences it.
    if (!tr || !parent)
        return false;
    // Climbs from tr towards the root, so the cost grows with tr's depth and not with the size of
    // parent's subtree.
    for (const Transform* p = tr->parent(); p; p = p->parent()) {
        if (p == parent)
            return true;
    }
    return false;
}

}  // namespace curbside
