#include "src/vehicles/MoveRB.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(MoveRB)


void MoveRB::CheckValues(engine::FieldCheck& check) const {
    check.Range("StartPosition", StartPosition, -1e5, 1e5, "m");
    check.Range("EndPosition", EndPosition, -1e5, 1e5, "m");
    check.Range("Speed", Speed, 0.0, 1000.0, "m/s");
}

bool MoveRB::Reached(engine::Vector3 position, engine::Vector3 target) {
    return (position - target).sqrMagnitude() < 1e-10f;
}

void MoveRB::Awake() {
    // 1. The ends in world space, fixed now; the body starts at the first.
    if (const engine::Transform* parent = transform()->parent()) {
        GlobalStartPosition = parent->TransformPoint(StartPosition);
        GlobalEndPosition = parent->TransformPoint(EndPosition);
    } else {
        GlobalStartPosition = StartPosition;
        GlobalEndPosition = EndPosition;
    }
    RB = GetComponent<engine::Rigidbody>();
    if (!RB) {
        engine::Log::Error("[{0}.MoveRB] Without Rigidbody", gameObject()->name());
        engine::Destroy(this);
        return;
    }
    RB->MovePosition(GlobalStartPosition);
    startPending_ = true;
    TargetPosition = GlobalEndPosition;
}

void MoveRB::FixedUpdate() {
    engine::Rigidbody* rb = RB.get();
    if (!rb)
        return;
    // 2. At an end, turn round; then step toward the end ahead.
    // The move to the start point made at activation lands with the next physics step, after this
    // one: travel on from the start, not from wherever the body stood before.
    const engine::Vector3 position = startPending_ ? GlobalStartPosition : rb->position();
    startPending_ = false;
    if (Reached(position, TargetPosition))
        TargetPosition = TargetPosition == GlobalStartPosition ? GlobalEndPosition : GlobalStartPosition;
    const engine::Vector3 next =
        engine::Vector3::MoveTowards(position, TargetPosition, Speed * engine::Time::fixedDeltaTime());
    if (UseRBMovePosition)
        rb->MovePosition(next);
    else
        rb->SetPosition(next);
}

}  // namespace curbside
