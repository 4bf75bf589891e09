#pragma once
// The few things the physics world needs from the object model, kept in one place.
#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Collision;
class Component;
class GameObject;
class Rigidbody;

namespace physics_scene {

GameObject* ObjectOf(const Component* c);
bool ActiveInHierarchy(const Component* c);
int LayerOf(const Component* c);
void GetWorldPose(const Component* c, Vector3& position, Quaternion& rotation);
Vector3 LossyScale(const Component* c);
void SetWorldPose(Component* c, Vector3 position, Quaternion rotation);
// Changes whenever the component's world pose or scale may have changed (see Transform::changeStamp).
std::uint64_t PoseStamp(const Component* c);
// From now on any change to the component's pose (once its stamp was read) moves
// Transform::watchedPoseChanges().
void WatchPose(const Component* c);
// Registered bodies by object, so the owner lookups below need no component scan with casts (they
// run for every collider at every sync). The world calls these as bodies come and go.
void NoteBodyRegistered(Rigidbody* rb);
void NoteBodyUnregistered(Rigidbody* rb);
// Changes whenever a body is registered or unregistered anywhere: while it stands still (and no
// transform moved), every collider's owner stays what it was.
std::uint64_t BodiesGeneration();
// Nearest Rigidbody on the collider's object or its ancestors, null when there is none.
Rigidbody* FindOwnerBody(const Collider* c);
// The local positions, rotations and scales from the component's object up to (not including)
// `ancestor`'s object, composed, and `ancestor`'s world scale: a value that stays bit for bit the
// same while nothing between the two moves, however the ancestor itself moves.
void RelativeLocalChain(const Component* c, const Component* ancestor, Vector3& position,
                        Quaternion& rotation, Vector3& scale);
// The registered Rigidbody on the component's own object, or null.
Rigidbody* BodyOnObject(const Component* c);

// Callbacks to every component on an object.
void SendCollisionEnter(GameObject* go, const Collision& c);
void SendCollisionStay(GameObject* go, const Collision& c);
void SendCollisionExit(GameObject* go, const Collision& c);
void SendTriggerEnter(GameObject* go, Collider& other);
void SendTriggerExit(GameObject* go, Collider& other);
void SendJointBreak(GameObject* go, float breakForce);
// Removes a component at the end of the frame.
void DestroyLater(Component* c);

}  // namespace physics_scene
}  // namespace engine
