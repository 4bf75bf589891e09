#pragma once
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "src/damage/PartJoint.h"

namespace curbside {

class DamageableObject;
class VehicleController;
class VehicleDamageController;

// A body part that hits wear loose (bonnet, boot lid, bumper, door): once enough damage has
// gathered it gets a body of its own and hangs on a hinge to the car, killing the glass and lamps
// mounted on it; it tears off when the hinge breaks, when it is wrenched half a metre out of place,
// or after hanging in the wind at speed. A restore puts it back in place, attached.
class DetachableObject : public engine::Behaviour {
public:
    float Mass = 0.1f;         ///< kg of the part's own body once loose; taken off the car's body
    float Drag = 0.0f;         ///< linear drag of the loose part, 1/s
    float AngularDrag = 0.05f;  ///< angular drag of the loose part, 1/s
    float LooseForce = 1.0f;   ///< damage that loosens it; 0: loose from the start; below 0: never
    float BreakForce = 25.0f;  ///< break force of the hinge (N)
    std::vector<PartJoint> Joints;  ///< candidate hinges; none: it falls off once loose
    std::vector<engine::Vector3> DamageCheckPoints = {engine::Vector3::zero()};  ///< part-local sample points
    bool UseLoseHealth = true;  ///< forces add up against LooseForce; otherwise one force must reach it
    bool DisableCollidersBeetwenLoseAndDetach = false;  ///< no collisions while it hangs

    ENGINE_FIELDS(Mass, Drag, AngularDrag, LooseForce, BreakForce, Joints, DamageCheckPoints, UseLoseHealth,
                  DisableCollidersBeetwenLoseAndDetach)

    bool IsLoose() const { return isLoose_; }
    bool IsDetached() const { return isDetached_; }
    engine::HingeJoint* Hinge() const { return hinge_.get(); }
    engine::Vector3 InitialPos() const { return initialPos_; }
    float LooseHealth() const { return looseHealth_; }

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnJointBreak(float breakForce) override;

    // A damage force from the damage controller, once per check point in reach of a hit.
    void SetDamageForce(float force);
    // Back in place and attached, from any state.
    void RestoreObject();

private:
    void SetAsLoose();
    void Detach();
    bool Stretched() const;

    bool childsIsDestroyed_ = false;
    std::vector<engine::Ref<DamageableObject>> destroyableChilds_;
    std::vector<std::pair<engine::Ref<engine::Collider>, bool>> collidersWithState_;
    engine::Ref<engine::Transform> tr_;
    engine::Ref<engine::Rigidbody> rb_;
    engine::Ref<engine::Rigidbody> parentBody_;
    engine::Ref<VehicleDamageController> damageController_;
    engine::Ref<VehicleController> vehicle_;
    engine::Vector3 onStartJointPos_;
    float looseHealth_ = 0.0f;
    bool isLoose_ = false;
    bool isDetached_ = false;
    bool started_ = false;
    engine::Ref<engine::HingeJoint> hinge_;
    engine::Vector3 initialPos_;
    PartJoint chosenJoint_;
    std::vector<int> usableJoints_;  // Joints with an axis to turn about
    float detachTimer_ = 0.0f;
    engine::Quaternion initialRot_;
    engine::Ref<engine::Transform> initialParent_;
};

}  // namespace curbside
