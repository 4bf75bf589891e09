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
    // The body the wheels belong to, or null once it is gone (or when they had none).
    Rigidbody* body() const { return body_.get(); }

private:
    // Every group casts its suspension first (Prepare), then the tyre solver takes all bodies
    // together, then each hands its forces and state back (Finish), group by group in order, so
    // forces reach a shared ground body in the same order as when each group did all three at once.
    static void StepAll(float dt);
    // False when the body is gone (its wheels go with it): then nothing else runs this step.
    bool Prepare(float dt);
    void Finish(float dt);

    Ref<Rigidbody> body_;
    Rigidbody* bodyKey_ = nullptr;  // identity of the body even after it is gone
    std::vector<WheelCollider*> wheels_;
    // Per-step scratch, kept to avoid allocating in the step.
    std::vector<TyreContact> contacts_;
    std::vector<float> loads_, sprung_;
    std::vector<Vector3> normals_;
    std::vector<char> hasGroundBody_;
    std::vector<Ref<Rigidbody>> groundBodies_;
    // The tyre solver's part, from Prepare to Finish.
    TyreBody tyreBody_;
    TyreSolver::Job job_;
    bool dynamic_ = false;
};

}  // namespace engine
