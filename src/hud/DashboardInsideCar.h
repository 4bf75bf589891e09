#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "src/damage/DamageableObject.h"

namespace curbside {

class CarController;

// The modelled instrument cluster in a car's cockpit: turns the speed and revolution needles each
// frame. It is a part of the car that damage wears down; a dead cluster freezes its needles where they
// stood. Must sit below a car.
class DashboardInsideCar : public DamageableObject {
public:
    engine::Ref<engine::Transform> SpeedArrow;
    float MaxSpeed = 280.0f;       ///< m/s at the needle's end stop
    float MinSpeedAngle = 30.0f;   ///< degrees about the needle's local forward at standstill
    float MaxSpeedAngle = 240.0f;  ///< degrees at MaxSpeed
    engine::Ref<engine::Transform> RPMArrow;
    float MinRPMAngle = 30.0f;   ///< degrees at 0 rpm
    float MaxRPMAngle = 240.0f;  ///< degrees at the engine's maximum rpm

    ENGINE_FIELDS_WITH_BASE(DamageableObject, SpeedArrow, MaxSpeed, MinSpeedAngle, MaxSpeedAngle, RPMArrow,
                            MinRPMAngle, MaxRPMAngle)

    CarController* Car() const { return car_.get(); }

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Turns a needle about its local forward axis to `degrees`.
    static void SetNeedle(engine::Transform* needle, float degrees);

private:
    engine::Ref<CarController> car_;
};

}  // namespace curbside
