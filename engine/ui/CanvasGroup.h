#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace engine {

// Fades and gates a whole subtree of the interface: alpha multiplies every element below, and
// interactable / blocksRaycasts switch off controls and hit testing below. Groups nest (values
// combine down the tree) unless one ignores its parents.
class CanvasGroup : public Behaviour {
public:
    // Each change moves the structure stamp: the canvas lists its elements with the groups' values.
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { Set(interactable_, v); }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) { Set(blocksRaycasts_, v); }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v) { Set(ignoreParentGroups_, v); }

    void Fields(FieldVisitor& v);

private:
    static void Set(bool& flag, bool v);

    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
