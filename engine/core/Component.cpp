/*
 * Forwards names, tags and routines from a component to its game object and the current engine.
 * Without a game object the getters give null or empty results, and SetName does nothing.
 * routineCount_ and the three slots tell whether the scheduler or the update lists still hold this
 * component, which decides what the destructor has to undo.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

namespace {
// The getters return references, so the empty result needs a string that outlives the call.
const std::string& EmptyString() {
    static const std::string s;
    return s;
}
}  // namespace

Component::Component() = default;

Component::~Component() {
    // Normally the destroy path has done this already; a component torn down any other way must
    // not leave a dangling entry behind.
    if (!Engine::HasCurrent())
        return;
    if (routineCount_ > 0)
        Engine::Current().routines().StopAll(this);
    if (fixedSlot_ >= 0 || updateSlot_ >= 0 || lateSlot_ >= 0)
        Engine::Current().lifecycle().Unregister(this);
}

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    return gameObject_ ? gameObject_->name() : EmptyString();
}

void Component::SetName(std::string name) {
    if (gameObject_)
        gameObject_->SetName(std::move(name));
}

const std::string& Component::tag() const {
    return gameObject_ ? gameObject_->tag() : EmptyString();
}

bool Component::CompareTag(const std::string& tag) const {
    return gameObject_ && gameObject_->CompareTag(tag);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Engine::Current().routines().Start(this, std::move(routine));
}

// With no routines counted there is nothing to stop, and the engine isn't asked for at all; an
// empty handle is ignored likewise.
void Component::StopRoutine(RoutineHandle handle) {
    if (handle && routineCount_ > 0)
        Engine::Current().routines().Stop(this, handle);
}

void Component::StopAllRoutines() {
    if (routineCount_ > 0)
        Engine::Current().routines().StopAll(this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return handle && routineCount_ > 0 && Engine::Current().routines().IsRunning(this, handle);
}

}  // namespace engine
