/*
 * Answers the physics code's questions about objects, poses and body ownership, and passes contact
 * and joint events on to components. Ownership rests on one shared map from object to registered
 * bodies, which the two Note functions maintain and FindOwnerBody and BodyOnObject read. Both Note
 * functions also advance a generation counter, so callers can tell that earlier ownership answers
 * may be out of date. The pose and layer helpers need a component that is attached to an object.
 */
#include "engine/physics/SceneAccess.h"

#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Transform* RaycastHit::transform() const {
    if (rigidbody_)
        return rigidbody_->transform();
    return collider_ ? collider_->transform() : nullptr;
}

GameObject* Collision::gameObject() const {
    return collider_ ? collider_->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    if (rigidbody_)
        return rigidbody_->transform();
    return collider_ ? collider_->transform() : nullptr;
}

namespace physics_scene {

GameObject* ObjectOf(const Component* c) {
    return c->gameObject();
}

// A component without an object counts as inactive instead of being dereferenced.
bool ActiveInHierarchy(const Component* c) {
    return c->gameObject() && c->gameObject()->activeInHierarchy();
}

int LayerOf(const Component* c) {
    return c->gameObject()->layer();
}

void GetWorldPose(const Component* c, Vector3& position, Quaternion& rotation) {
    Transform* t = c->gameObject()->transform();
    position = t->position();
    rotation = t->rotation();
}

Vector3 LossyScale(const Component* c) {
    return c->gameObject()->transform()->lossyScale();
}

void SetWorldPose(Component* c, Vector3 position, Quaternion rotation) {
    c->gameObject()->transform()->SetPositionAndRotation(position, rotation);
}

std::uint64_t PoseStamp(const Component* c) {
    return c->gameObject()->transform()->changeStamp();
}

void WatchPose(const Component* c) {
    c->gameObject()->transform()->WatchPose();
}

namespace {

struct BodyEntry {
    Rigidbody* body = nullptr;
    int count = 0;  // registered bodies on the object; more than one is looked up the slow way
};

std::unordered_map<const GameObject*, BodyEntry>& BodiesByObject() {
    static auto* map = new std::unordered_map<const GameObject*, BodyEntry>();  // outlives every scene
    return *map;
}

// What GetComponent<Rigidbody>() gives when it is registered, or null.
Rigidbody* RegisteredBodyOn(const GameObject* g) {
    auto& map = BodiesByObject();
    auto it = map.find(g);
    if (it == map.end())
        return nullptr;
    if (it->second.count == 1)
        return it->second.body;
    // With several bodies on the object GetComponent chooses, and its choice counts only if the
    // world has registered it.
    Rigidbody* rb = g->GetComponent<Rigidbody>();
    return rb && rb->worldIndex_ >= 0 ? rb : nullptr;
}

// Starts at 0 while PhysicsWorldImpl::syncedBodies starts with all bits set, so the first
// comparison there cannot match.
std::uint64_t gBodiesGeneration = 0;

}  // namespace

std::uint64_t BodiesGeneration() {
    return gBodiesGeneration;
}

void NoteBodyRegistered(Rigidbody* rb) {
    ++gBodiesGeneration;
    BodyEntry& e = BodiesByObject()[rb->gameObject()];
    e.body = rb;
    ++e.count;
}

void NoteBodyUnregistered(Rigidbody* rb) {
    // Advanced before the lookup, so it moves even when the object has no entry.
    ++gBodiesGeneration;
    auto& map = BodiesByObject();
    auto it = map.find(rb->gameObject());
    if (it == map.end())
        return;
    // Erasing at zero makes lookups return null and keeps a later object at the same address from
    // inheriting the entry. A count of 2 drops to 1 and stays.
    if (--it->second.count <= 0)
        map.erase(it);
}

Rigidbody* FindOwnerBody(const Collider* c) {
    // Starts at the collider's own object and climbs, so the nearest registered body wins: a wheel
    // with its own body belongs to that, not to the car above it. Unregistered bodies are passed
    // over.
    for (const GameObject* g = c->gameObject(); g; g = g->ParentObject()) {
        if (Rigidbody* rb = RegisteredBodyOn(g))
            return rb;
    }
    return nullptr;
}

void RelativeLocalChain(const Component* c, const Component* ancestor, Vector3& position,
                        Quaternion& rotation, Vector3& scale) {
    const Transform* stop = ancestor->gameObject()->transform();
    Vector3 p = Vector3::zero();
    Quaternion q = Quaternion::identity();
    // Climbs from the component, putting the offset so far through each parent's scale, rotation
    // and position. A child at (1, 0, 0) under an unrotated parent at (0, 2, 0) with scale 2 ends
    // at (2, 2, 0). The ancestor's own transform is left out, and on the same object the result is
    // zero and identity. If the ancestor is not above the component, the climb ends at the root.
    for (const Transform* t = c->gameObject()->transform(); t && t != stop; t = t->parent()) {
        p = t->localPosition() + t->localRotation() * Vector3::Scale(t->localScale(), p);
        q = t->localRotation() * q;
    }
    position = p;
    rotation = q;
    scale = stop->lossyScale();
}

Rigidbody* BodyOnObject(const Component* c) {
    return RegisteredBodyOn(c->gameObject());
}

namespace {
// Every component of the object, including ones added by an earlier callback; the list may change
// while we walk it.
template <class F>
void ForEach(GameObject* go, F&& f) {
    if (!go)
        return;
    const auto& list = go->components();
    // Uses an index and rereads the size each turn, because a callback that adds a component may
    // reallocate the list and invalidate iterators.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (c)
            f(*c);
    }
}
}  // namespace

// Like the other senders, does nothing for a null object. Handlers run in component list order and
// share the same Collision.
void SendCollisionEnter(GameObject* go, const Collision& col) {
    ForEach(go, [&](Component& c) { c.OnCollisionEnter(col); });
}
void SendCollisionStay(GameObject* go, const Collision& col) {
    ForEach(go, [&](Component& c) { c.OnCollisionStay(col); });
}
void SendCollisionExit(GameObject* go, const Collision& col) {
    ForEach(go, [&](Component& c) { c.OnCollisionExit(col); });
}
void SendTriggerEnter(GameObject* go, Collider& other) {
    ForEach(go, [&](Component& c) { c.OnTriggerEnter(other); });
}
void SendTriggerExit(GameObject* go, Collider& other) {
    ForEach(go, [&](Component& c) { c.OnTriggerExit(other); });
}
void SendJointBreak(GameObject* go, float breakForce) {
    ForEach(go, [&](Component& c) { c.OnJointBreak(breakForce); });
}
// Removal waits until the end of the frame, so the component outlives the callbacks still running
// in this step.
void DestroyLater(Component* c) {
    Destroy(c);
}

}  // namespace physics_scene
}  // namespace engine
