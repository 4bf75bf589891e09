#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
class RectTransform;
}

namespace curbside {

class TransformExtensions {
public:
    TransformExtensions() = delete;

    // Replace one coordinate of the world position.
    static void SetGlobalX(engine::Transform* transform, float value);
    static void SetGlobalY(engine::Transform* transform, float value);
    static void SetGlobalZ(engine::Transform* transform, float value);
    // Replace one coordinate of the position relative to the parent.
    static void SetLocalX(engine::Transform* transform, float value);
    static void SetLocalY(engine::Transform* transform, float value);
    static void SetLocalZ(engine::Transform* transform, float value);

    // Replace one coordinate of an interface element's anchored position (z: of its 3D anchored position).
    static void SetAnchoredX(engine::RectTransform* rect, float value);
    static void SetAnchoredY(engine::RectTransform* rect, float value);
    static void SetAnchoredZ(engine::RectTransform* rect, float value);

    // True when parent is tr's parent or any ancestor above it; tr itself does not count.
    static bool CheckParent(const engine::Transform* tr, const engine::Transform* parent);

    // The T of the highest ancestor of tr that has one (tr itself is not examined), or null.
    template <class T>
    static T* GetTopmostParentComponent(const engine::Transform* tr) {
        T* found = nullptr;
        for (const engine::Transform* p = tr ? tr->parent() : nullptr; p; p = p->parent()) {
            if (T* t = p->gameObject()->GetComponent<T>())
                found = t;
        }
        return found;
    }
};

}  // namespace curbside
