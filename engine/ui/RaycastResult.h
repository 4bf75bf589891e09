#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {

class Graphic;

// One interface element under a screen point.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Vector2 screenPosition;
    int sortingOrder = 0;  ///< of the element's canvas
    int depth = 0;         ///< draw position inside its canvas; higher is drawn later (on top)

    bool isValid() const { return gameObject != nullptr; }
};

}  // namespace engine
