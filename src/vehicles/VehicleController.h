#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

// The vehicle's sound, one of its descendants. Only looked up here; see VehicleSFX() below.
class VehicleSFX;

// Base of every vehicle (car, two-wheeler, trailer), on the vehicle's root next to its rigid body.
// Each physics step it measures how fast the vehicle moves, the angle between its nose and its
// horizontal velocity, and whether any wheel touches the ground. At creation it measures the
// vehicle's extent and builds the trigger box AI drivers see. It republishes collisions as events,
// puts the vehicle back on its wheels (reset) and repairs it (restore).
class VehicleController : public engine::Behaviour {
public:
    // --- designer fields ---
    bool ShowBoundsDebug = false;                              ///< debug drawing only; no run-time effect
    std::string VehicleName;                                   ///< label for designers
    std::vector<engine::Ref<Wheel>> Wheels;                    ///< every wheel, in designer order
    engine::Ref<engine::Transform> COM;                        ///< centre-of-mass marker, a direct child
    std::vector<engine::Ref<engine::MeshRenderer>> BaseViews;  ///< decide visibility; filled when empty
    engine::Ref<engine::Transform> FirstPersonCameraPos;       ///< anchor of first-person cameras

    ENGINE_FIELDS(ShowBoundsDebug, VehicleName, Wheels, COM, BaseViews, FirstPersonCameraPos)

    // --- events ---
    engine::Event<VehicleController*, const engine::Collision&> CollisionAction;      ///< first contact
    engine::Event<VehicleController*, const engine::Collision&> CollisionStayAction;  ///< each later step
    engine::Event<> BeforeResetVehicleAction;
    engine::Event<> AfterResetVehicleAction;

    // --- run-time state ---
    engine::Ref<engine::Rigidbody> RB;  ///< the rigid body on this object
    // Extent in the vehicle's own axes: centre in local coordinates, size in world metres.
    engine::Bounds Bounds;
    float Size = 0.0f;  ///< largest extent of Bounds, m
    bool IsPlayerVehicle = false;
    float LastCheckVisibleTime = 0.0f;  ///< game time of the last visibility poll, s
    bool VehicleIsGrounded = false;     ///< any wheel touched the ground in the last step
    float CurrentSpeed = 0.0f;          ///< |velocity|, m/s
    // Signed angle from the nose to the horizontal velocity, degrees in [-180, 180), + to the right.
    float VelocityAngle = 0.0f;
    float PrevVelocityAngle = 0.0f;  ///< VelocityAngle of the previous step

    // The first VehicleSFX on this object or below, looked up again while the cached one is gone.
    // A template so that only callers that know the sound component need its definition.
    template <class T = curbside::VehicleSFX>
    T* VehicleSFX() {
        T* sfx = dynamic_cast<T*>(sfx_.get());
        if (!sfx) {
            sfx = GetComponentInChildren<T>();
            sfx_ = sfx;
        }
        return sfx;
    }
    // Whether any of BaseViews was seen by a camera; polled at most every 0.5 s of game time.
    bool VehicleIsVisible();
    // CurrentSpeed in the unit the game settings show (km/h or mph).
    float SpeedInHour() const;
    // 0 below 1 m/s, 1 moving forward, -1 moving backward.
    int VehicleDirection() const;

    // --- overridable, in the order derived vehicles extend them ---
    void CheckValues(engine::FieldCheck& check) const override;
    void Awake() override;        // creation: centre of mass, bounds, AI box, base views
    void FixedUpdate() override;  // speed, velocity angle, grounded
    void Update() override {}
    void LateUpdate() override {}
    // Also called by loose body parts for their own first contacts.
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override { (void)other; }
    void OnTriggerExit(engine::Collider& other) override { (void)other; }
    // Upright, 2 m higher, same heading, stopped.
    virtual void ResetVehicle();
    // Repairs the vehicle through its damage controller.
    virtual void RestoreVehicle();

    // A continuing contact; not meant to be overridden.
    void OnCollisionStay(const engine::Collision& collision) final;

    // The horizontal-velocity angle of a velocity given in the vehicle's own frame, degrees.
    static float VelocityAngleOf(engine::Vector3 localVelocity);

private:
    void CalculateBounds();

    engine::Ref<engine::Component> sfx_;
    bool isVisible_ = false;
};

}  // namespace curbside
