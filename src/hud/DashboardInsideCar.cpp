/*
 * Looks up the car once in Start, then sets both needles straight from its current values each
 * frame, with no smoothing or change check.
 */
#include "src/hud/DashboardInsideCar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "src/hud/DashboardRules.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(DashboardInsideCar)

void DashboardInsideCar::Start() {
    // The search begins at the parent, and without a car above it the whole object is destroyed.
    // Update tests car_ as well, so a failed lookup leaves the needles alone.
    engine::Transform* parent = transform()->parent();
    car_ = parent ? parent->gameObject()->GetComponentInParent<CarController>(true) : nullptr;
    if (!car_) {
        engine::Log::Error("Car in parent not found");
        engine::Destroy(gameObject());
    }
}

void DashboardInsideCar::SetNeedle(engine::Transform* needle, float degrees) {
    if (needle)
        needle->SetLocalRotation(engine::Quaternion::AngleAxis(degrees, engine::Vector3::forward()));
}

void DashboardInsideCar::Update() {
    const CarController* car = car_.get();
    if (!car || IsDead())
        return;
    SetNeedle(SpeedArrow.get(),
              DashboardRules::Scale(MinSpeedAngle, MaxSpeedAngle, DashboardRules::Fraction(car->CurrentSpeed, MaxSpeed)));
    SetNeedle(RPMArrow.get(),
              DashboardRules::Scale(MinRPMAngle, MaxRPMAngle, DashboardRules::Fraction(car->EngineRPM, car->Engine.MaxRPM)));
}

// Returns the needles to their minimum angles, including those a dead cluster had left frozen,
// before the base class does its own disabling.
void DashboardInsideCar::OnDisable() {
    SetNeedle(SpeedArrow.get(), MinSpeedAngle);
    SetNeedle(RPMArrow.get(), MinRPMAngle);
    DamageableObject::OnDisable();
}

}  // namespace curbside
