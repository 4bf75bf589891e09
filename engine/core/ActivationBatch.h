#pragma once
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;

// While a batch is alive, objects created (and components added to them) do not wake up. When the
// outermost batch ends, each created tree is woken in creation order: Awake and OnEnable as if it
// had just been created active. Scene and template loaders use this so that designer fields and
// references are all in place before the first Awake.
class ActivationBatch {
public:
    ActivationBatch();
    ~ActivationBatch();
    ActivationBatch(const ActivationBatch&) = delete;
    ActivationBatch& operator=(const ActivationBatch&) = delete;

    static bool active();
    // Objects created while a batch is active register here.
    static void Track(GameObject* go);
};

}  // namespace engine
