#pragma once
#include <span>

#include "engine/math/Vector3.h"
#include "engine/physics/ContactPoint.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// A contact between two colliders as delivered to OnCollisionEnter/Stay/Exit. It describes the
// other side; it lives only for the duration of the callback (its contact array is a view into a
// buffer the physics world reuses every step).
class Collision {
public:
    // The other collider and its body (null when the other collider is static).
    Collider* collider() const { return collider_; }
    Rigidbody* rigidbody() const { return rigidbody_; }
    // The other collider's object, and the transform of its body (or of the collider when static).
    GameObject* gameObject() const;
    Transform* transform() const;

    std::span<const ContactPoint> contacts() const { return contacts_; }
    int contactCount() const { return static_cast<int>(contacts_.size()); }
    const ContactPoint& GetContact(int i) const { return contacts_[static_cast<size_t>(i)]; }

    // Total impulse the solver applied on this side during the step, N·s (points like the normals).
    Vector3 impulse() const { return impulse_; }
    // Velocity of the other side relative to this one at the contact, m/s. For an Enter it is
    // taken from the velocities before the step resolved the impact.
    Vector3 relativeVelocity() const { return relativeVelocity_; }

    // Filled by the physics world.
    Collider* collider_ = nullptr;
    Rigidbody* rigidbody_ = nullptr;
    std::span<const ContactPoint> contacts_;
    Vector3 impulse_;
    Vector3 relativeVelocity_;
};

}  // namespace engine
