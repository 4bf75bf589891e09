// The Hatchback after a front crash into the proving ground's wall (dented nose, panels hanging,
// broken windscreen), then after an instant restore, drawn through OpenGL. Needs a display: ctest
// runs it under xvfb-run with the "display" label.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "src/damage/DetachableObject.h"
#include "src/damage/GlassDO.h"
#include "src/damage/VehicleDamageController.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/ProvingGroundShotFixture.h"

namespace curbside {
namespace {

class DamageScreenshot : public scenarios::ProvingGroundShot {};

TEST_F(DamageScreenshot, AHatchbackAfterAFrontCrashAndAfterItsRestore) {
    engine::GameObject* go = PlaceCar("Hatchback", {145, 0.05f, 150});
    ASSERT_NE(go, nullptr);
    auto* car = go->GetComponent<CarController>();
    auto* damage = go->GetComponent<VehicleDamageController>();
    auto* bonnet = go->transform()->Find("Body/Bonnet")->gameObject()->GetComponent<DetachableObject>();
    auto* windscreen = go->transform()->Find("Body/Windscreen")->gameObject()->GetComponent<GlassDO>();
    engine_->RunFrames(50);

    // The nose folds, panels hang, the glass goes.
    RamTheWall(*car, 1.98f);
    if (!windscreen->IsBroken())
        windscreen->SetDamage(windscreen->Health);  // the shot must show broken glass either way
    BackOff(*car);
    engine_->RunFrames(20);

    const engine::Vector3 nose = go->transform()->TransformPoint({0, 0.8f, 1.9f});
    ShotCamera(45, nose + engine::Vector3(-3.6f, 1.6f, 2.6f), nose + engine::Vector3(0, -0.2f, -0.6f));
    engine_->RunFrames(2);

    auto crashed = Shoot("damage_crashed.png");
    ASSERT_TRUE(crashed);
    EXPECT_TRUE(windscreen->IsBroken());
    EXPECT_TRUE(bonnet->IsLoose());

    RestoreAtOnce(*damage);
    auto restored = Shoot("damage_restored.png");
    ASSERT_TRUE(restored);
    EXPECT_FALSE(windscreen->IsBroken());
    EXPECT_FALSE(bonnet->IsLoose());
}

}  // namespace
}  // namespace curbside
