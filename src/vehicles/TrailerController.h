#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/ConfigurableJoint.h"
#include "src/vehicles/ConfigurableJointConfig.h"
#include "src/vehicles/VehicleController.h"

namespace curbside {

class CarController;
class CarLighting;

// A trailer: a vehicle with wheels and no engine, towed by a car through a configurable joint
// between the two hitch points. While hitching, the joint's slack is pulled in and the trailer is
// held still until the hitch points meet; hitched, it brakes with the car; free, it holds itself
// with full brakes and its support leg lowered. The car's lights drive the trailer's while hitched.
class TrailerController : public VehicleController {
public:
    // --- designer fields (after the vehicle's) ---
    engine::Ref<engine::Transform> TrailerConnectorPosition;  ///< the trailer's hitch point, a direct child
    engine::Ref<engine::GameObject> TrailerSupportObject;     ///< the support leg (jack) model
    engine::Vector3 ConnectedSupportPosition;     ///< m, the leg's local position while hitched (raised)
    engine::Vector3 DisconnectedSupportPosition;  ///< m, the leg's local position while free (lowered)
    float ConnectSpeed = 2.0f;                    ///< 1/s, share of the slack pulled in per second
    ConfigurableJointConfig JointConfig;
    engine::Ref<curbside::CarLighting> CarLighting;  ///< the trailer's lights; found on this object when not set

    ENGINE_FIELDS_WITH_BASE(VehicleController, TrailerConnectorPosition, TrailerSupportObject,
                            ConnectedSupportPosition, DisconnectedSupportPosition, ConnectSpeed, JointConfig,
                            CarLighting)

    // --- run-time state ---
    engine::Ref<CarController> ConnectedToCar;  ///< the car the trailer is hitched to
    bool AfterJointCreate = false;              ///< the hitch is still being pulled in

    // The hitch joint while hitched (null when free, or once the world broke it).
    engine::ConfigurableJoint* HitchJoint() const;
    engine::Vector3 SupportTarget() const { return supportTarget_; }
    // World distance between the trailer's hitch point and the car's; 0 when free.
    float HitchGap() const;

    // Hitches to car, or unhitches when car is null.
    void ConnectVehicle(CarController* car);

    void CheckValues(engine::FieldCheck& check) const override;
    void Awake() override;
    void FixedUpdate() override;

    // The slack after one pull-in step: it shrinks by the share connectSpeed × dt (at most all of
    // it) and snaps to 0 below 1 cm.
    static float NextSlack(float slack, float connectSpeed, float dt);

private:
    void CreateJoint(CarController& car);
    void DestroyJoint();
    void SupportStep(float dt);
    void WheelsStep(float dt);

    engine::Ref<engine::ConfigurableJoint> joint_;
    engine::Vector3 supportTarget_;
    engine::Ref<curbside::CarLighting> carLighting_;  ///< the towing car's lights, while hitched
};

}  // namespace curbside
