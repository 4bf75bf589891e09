#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"

namespace curbside {

// Places the centre of mass of the rigid body on its own object, once, when first activated: a tall
// prop that should rock back upright, a trailer that should sit on its hitch.
class SetCOMRB : public engine::Behaviour {
public:
    engine::Vector3 ComPos;  ///< in the body's own frame (m)

    ENGINE_FIELDS(ComPos)

    void CheckValues(engine::FieldCheck& check) const override;
    void Awake() override;
};

}  // namespace curbside
