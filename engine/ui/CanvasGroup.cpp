/*
 * Holds a group's values and bumps the structure stamp when a setter really changes one, so
 * canvases collect again.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/StructureStamp.h"
#include "engine/math/Mathf.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CanvasGroup)

void CanvasGroup::SetAlpha(float a) {
    const float clamped = Mathf::Clamp01(a);
    if (clamped != alpha_)
        StructureStamp::Bump();
    alpha_ = clamped;
}

void CanvasGroup::Set(bool& flag, bool v) {
    if (flag != v)
        StructureStamp::Bump();
    flag = v;
}

void CanvasGroup::Fields(FieldVisitor& v) {
    // The visitor may write the fields directly, bypassing the setters, so each visit counts as a
    // change.
    StructureStamp::Bump();
    v("alpha", alpha_);
    v("interactable", interactable_);
    v("blocksRaycasts", blocksRaycasts_);
    v("ignoreParentGroups", ignoreParentGroups_);
}

}  // namespace engine
