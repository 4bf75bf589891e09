/*
 * Reads an axis by its remembered index. Every getter first calls Resolve, which renews that index
 * when needed, and reads neutral if no system is current.
 */
#include "engine/input/InputAxisHandle.h"

#include "engine/input/InputSystem.h"

namespace engine {

const InputSystem* InputAxisHandle::Resolve() const {
    const InputSystem* s = InputSystem::current();
    if (!s)
        return nullptr;
    // system_ is only compared, never dereferenced, as the old system may be gone. name_ is
    // dereferenced, so the watched string must outlive the handle.
    if (s != system_ || s->mapVersion() != version_ || *name_ != looked_) {
        system_ = s;
        version_ = s->mapVersion();
        looked_ = *name_;
        index_ = s->AxisIndex(looked_);
    }
    return s;
}

float InputAxisHandle::Axis() const {
    const InputSystem* s = Resolve();
    return s ? s->GetAxis(index_) : 0.0f;
}
float InputAxisHandle::AxisRaw() const {
    const InputSystem* s = Resolve();
    return s ? s->GetAxisRaw(index_) : 0.0f;
}
bool InputAxisHandle::Button() const {
    const InputSystem* s = Resolve();
    return s && s->GetButton(index_);
}
bool InputAxisHandle::ButtonDown() const {
    const InputSystem* s = Resolve();
    return s && s->GetButtonDown(index_);
}
bool InputAxisHandle::ButtonUp() const {
    const InputSystem* s = Resolve();
    return s && s->GetButtonUp(index_);
}

}  // namespace engine
