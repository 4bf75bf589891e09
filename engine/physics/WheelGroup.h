#pragma once
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TyreSolver.h"

namespace engine {

class Rigidbody;
class WheelCollider;

// The wheels of one body, stepped together before every world step: each wheel's suspension first,
// then all tyres in shared sub-steps so that they share the body's motion between them. One
// pre-step listener steps every group.
class WheelGroup {
public:
    static void Join(WheelCollider* wheel);
    static void Leave(WheelCollider* wheel);
    // Number of bodies with live wheels (for tests).
    static size_t groupCount();

    explicit WheelGroup(Rigidbody* body);
    void Step(float dt);
    // The body the wheels belong to, or null once it is gone (or when they had none).
    Rigidbody* body() const { return body_.get(); }

private:
    static void StepAll(float dt);

    Ref<Rigidbody> body_;
    Rigidbody* bodyKey_ = nullptr;  // identity of the body even after it is gone
    std::vector<WheelCollider*> wheels_;
    // Per-step scratch, kept to avoid allocating in the step.
    std::vector<TyreContact> contacts_;
    std::vector<float> loads_, sprung_;
    std::vector<Vector3> normals_;
    std::vector<char> hasGroundBody_;
    std::vector<Ref<Rigidbody>> groundBodies_;
};

}  // namespace engine
