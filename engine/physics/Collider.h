#pragma once
#include <cmath>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;

// Base of every collider. A collider follows its object's transform and scale; it belongs to the
// nearest Rigidbody on its object or its ancestors (attachedRigidbody), or is static without one.
// Every collider is on its object's layer. A trigger reports Enter/Exit to both sides and never
// pushes anything.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool t);
    // Surface friction and restitution, 0…1.
    float friction() const { return friction_; }
    void SetFriction(float f);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float b);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box of the collider's shape.
    Bounds bounds() const;

    void Awake() override;
    void OnDestroy() override;
    void CheckValues(FieldCheck& check) const override;

    // Designer fields shared by every collider, by the names of the properties above.
    void Fields(FieldVisitor& v) {
        v("enabled", enabled_);
        v("isTrigger", isTrigger_);
        v("friction", friction_);
        v("bounciness", bounciness_);
    }

    // --- shape building, for the physics world ---
    // Builds the Bullet shape at the given world scale. `onBody` is true when the collider is part
    // of a (possibly moving) body rather than static. `localOffset`/`localRotation` receive the
    // shape's pose relative to the collider's object, in the object's unscaled frame.
    virtual std::unique_ptr<btCollisionShape> BuildShape(Vector3 lossyScale, bool onBody,
                                                         Vector3& localOffset, Quaternion& localRotation) = 0;
    // Volume at the given scale, m³, for the automatic centre of mass and inertia.
    virtual float Volume(Vector3 lossyScale) const = 0;
    // Layer the collider was placed in the world with at the last sync.
    int placedLayer() const { return layer_; }
    // The collider's shape must be rebuilt (its size or mesh changed).
    void MarkShapeDirty();

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;

    bool enabled_ = true;
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;

    // World bookkeeping: where the collider currently lives.
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // static colliders and triggers
    Rigidbody* owner_ = nullptr;                 // body whose compound holds the shape
    int childIndex_ = -1;                        // index in the owner's compound
    Vector3 shapeOffset_;                        // from BuildShape
    Quaternion shapeRotation_;
    Vector3 builtScale_{1, 1, 1};
    bool builtOnBody_ = false;
    bool shapeDirty_ = true;
    bool live_ = false;  // in the Bullet world
    bool liveTrigger_ = false;
    int layer_ = 0;
    int worldIndex_ = -1;
    // Pose of the collider's object relative to its owner (body colliders) when last placed.
    Vector3 placedPosition_;
    Quaternion placedRotation_;
    // Local values between the collider's object and its body, composed, when last checked; a
    // child collider is re-checked for movement only when they change.
    Vector3 chainPosition_{NAN, NAN, NAN};
    Quaternion chainRotation_;
    Vector3 chainScale_;
    // What the last full check saw: the object's pose stamp, the bodies' generation and the owner
    // body found (even one left out for being inactive). While they hold, the collider is where it was.
    std::uint64_t checkedPoseStamp_ = ~std::uint64_t{0};
    std::uint64_t checkedBodies_ = ~std::uint64_t{0};
    Rigidbody* checkedOwner_ = nullptr;
};

}  // namespace engine
