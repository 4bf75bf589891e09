#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

namespace curbside {

// Moves the (kinematic) rigid body on its own object back and forth between two points at a steady
// speed: sliding barriers, moving platforms. The end points are relative to the object's parent, so a
// template placed anywhere slides where it stands.
class MoveRB : public engine::Behaviour {
public:
    engine::Vector3 StartPosition;   ///< first end, relative to the parent (world without one) (m)
    engine::Vector3 EndPosition;     ///< second end, same frame (m)
    float Speed = 10.0f;             ///< travel speed (m/s)
    bool UseRBMovePosition = false;  ///< move with the physics engine's interpolated kinematic move

    ENGINE_FIELDS(StartPosition, EndPosition, Speed, UseRBMovePosition)

    engine::Vector3 GlobalStartPosition;  ///< world, fixed when first activated (m)
    engine::Vector3 GlobalEndPosition;    ///< world, fixed when first activated (m)
    engine::Vector3 TargetPosition;       ///< the end travelled to now, world (m)
    engine::Ref<engine::Rigidbody> RB;

    void CheckValues(engine::FieldCheck& check) const override;
    void Awake() override;
    void FixedUpdate() override;

    // Whether a body at `position` has arrived at `target`.
    static bool Reached(engine::Vector3 position, engine::Vector3 target);

private:
    bool startPending_ = false;  // the move to the start point has not landed yet
};

}  // namespace curbside
