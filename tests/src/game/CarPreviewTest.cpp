// The menu's car previews: the figures read from a car, and the previews built from the shipped
// settings and cars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "src/foundation/B.h"
#include "src/game/CarPreview.h"
#include "src/game/CarPreviewFigures.h"
#include "src/game/CarPreviewList.h"
#include "src/game/Orb_LoadLevel.h"
#include "tests/src/player/PlayerTestSupport.h"

namespace curbside::testing {
namespace {

// rpm * kTwoPi / 60 gives radians per second, which times the torque in newton metres gives watts.
constexpr float kTwoPi = 6.28318531f;

TEST(CarPreviewFigures, TheDrivenWheelsPositionsNameTheDrive) {
    struct Case {
        // Forward positions of the driven wheels: positive means the front axle, negative the
        // rear, and both together all-wheel drive.
        std::vector<float> z;
        // Empty when no wheel is driven, because there is then no drive to name.
        std::optional<DriveType> drive;
    };
    const Case cases[] = {
        {{1.25f, 1.25f}, DriveType::FWD},
        {{-1.3f, -1.3f}, DriveType::RWD},
        {{1.4f, 1.4f, -1.4f, -1.4f}, DriveType::AWD},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z.size());
        EXPECT_EQ(CarPreviewFigures::DriveOf(c.z), c.drive);
    }
}

TEST(CarPreviewFigures, PeakPowerIsTheLargestTorqueTimesEngineSpeedInTheRevRange) {
    EngineConfig flat;
    flat.MaxMotorTorque = 200.0f;
    flat.MinRPM = 1000.0f;
    flat.MaxRPM = 6000.0f;
    // The curve takes thousands of rpm and gives a factor on MaxMotorTorque. This one stays at 1
    // up to 10000 rpm, beyond the rev range.
    flat.MotorTorqueFromRpmCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 10.0f, 1.0f);
    float at = 0.0f;
    // Constant torque: the power peaks at the top of the range.
    EXPECT_NEAR(CarPreviewFigures::PeakPowerKilowatts(flat, &at), 200.0f * 6000.0f * kTwoPi / 60.0f / 1000.0f,
                0.01f);
    // The peak, about 125.7 kW, has to be found at MaxRPM itself, so the search must include the
    // end of the range.
    EXPECT_FLOAT_EQ(at, 6000.0f);

    // Torque falling to nothing at 8000 rpm: T·n peaks half way, at 4000 rpm.
    EngineConfig falling = flat;
    falling.MaxRPM = 8000.0f;
    // The factor is 1 - n / 8000, so power follows n * (1 - n / 8000). At 4000 rpm the factor is
    // 0.5, which leaves a torque of 100 and about 41.9 kW.
    falling.MotorTorqueFromRpmCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 8.0f, 0.0f);
    EXPECT_NEAR(CarPreviewFigures::PeakPowerKilowatts(falling, &at), 200.0f * 0.5f * 4000.0f * kTwoPi / 60000.0f,
                0.05f);
    // Power is nearly level around its peak: being 25 rpm off costs less than 0.002 kW, so the
    // speed can have a wide tolerance while the power keeps a narrow one.
    EXPECT_NEAR(at, 4000.0f, 25.0f);

    // A turbo counts at full pressure.
    EngineConfig turbo = flat;
    turbo.EnableTurbo = true;
    turbo.TurboAdditionalTorque = 0.25f;
    // The extra torque is a share of the base torque, 1 + 0.25 = 1.25. The pointer for the engine
    // speed may be left out.
    EXPECT_NEAR(CarPreviewFigures::PeakPowerKilowatts(turbo), 1.25f * CarPreviewFigures::PeakPowerKilowatts(flat),
                0.01f);
}

TEST(CarPreviewFigures, TheTextShowsPowerWeightAndDrive) {
    CarPreviewFigures f;
    f.Name = "Test";
    f.PeakPowerKw = 74.6f;
    f.MassKg = 1150.0f;
    f.Drive = DriveType::RWD;
    // Horsepower is worked out from the unrounded figure: 74.6 / 0.7457 is about 100.04. Starting
    // from the displayed 75 kW would show 101.
    EXPECT_EQ(f.Text(), "Power: 75 kW (100 hp)\nWeight: 1150 kg\nDrive: rear wheels");
}

// The previews of the shipped cars, built as the menu builds them.
class CarPreviewListTest : public PlayerTest {
protected:
    // Wires the loader, the labels and the preview list together while the loader and the showroom
    // are inactive, so neither starts with missing references. The showroom is activated before
    // the loader, and then one frame runs. The test never fills CarList itself; it expects to find
    // the previews there afterwards.
    void Build() {
        auto* loaderObject = engine::GameObject::Create("SceneLoader");
        loaderObject->SetActive(false);
        loader_ = loaderObject->AddComponent<Orb_LoadLevel>();
        name_ = engine::GameObject::Create("Name")->AddComponent<engine::Text>();
        figures_ = engine::GameObject::Create("Figures")->AddComponent<engine::Text>();
        auto* showroom = engine::GameObject::Create("Showroom");
        // A height other than zero lets a later test tell a car standing on the turntable from one
        // left at the world's zero.
        showroom->transform()->SetPosition({0.0f, 0.16f, 0.0f});
        showroom->SetActive(false);
        list_ = showroom->AddComponent<CarPreviewList>();
        list_->LoadLevel = loader_;
        list_->NameText = name_;
        list_->FiguresText = figures_;
        showroom->SetActive(true);
        loaderObject->SetActive(true);
        engine_->RunFrames(1);
    }
    // at() throws on an index out of range, so a missing preview fails the test instead of reading
    // past the list.
    CarPreview* Preview(int i) const { return loader_->CarList.at(i)->GetComponent<CarPreview>(); }

    // These four stay null until Build runs, so each test calls it first.
    Orb_LoadLevel* loader_ = nullptr;
    CarPreviewList* list_ = nullptr;
    engine::Text* name_ = nullptr;
    engine::Text* figures_ = nullptr;
};

TEST_F(CarPreviewListTest, OnePreviewPerCarOfTheSettingsWithItsOwnFigures) {
    Build();
    const auto& cars = B::GameSettings()->AvailableVehicles;
    // The loop below indexes both lists with the same i, so a mismatch has to end the test here.
    ASSERT_EQ(loader_->CarList.size(), cars.size());
    ASSERT_EQ(cars.size(), 4u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        CarPreview* p = Preview(static_cast<int>(i));
        ASSERT_NE(p, nullptr);
        // The set drops repeated names, so a size of 4 at the end proves that they all differ.
        names.insert(p->Figures.Name);
        EXPECT_GT(p->Figures.PeakPowerKw, 30.0f);
        // The cars weigh more than half a tonne, the motorbike a quarter.
        EXPECT_GT(p->Figures.MassKg, i < 3 ? 500.0f : 200.0f);
    }
    EXPECT_EQ(names.size(), 4u) << "each vehicle shows its own name";
    // The settings list a front-driven, a rear-driven and an all-wheel-driven car, in that order.
    EXPECT_EQ(Preview(0)->Figures.Drive, DriveType::FWD);
    EXPECT_EQ(Preview(1)->Figures.Drive, DriveType::RWD);
    EXPECT_EQ(Preview(2)->Figures.Drive, DriveType::AWD);
    EXPECT_EQ(Preview(3)->Figures.Drive, DriveType::RWD) << "the motorbike drives its rear wheel";
}

TEST_F(CarPreviewListTest, APreviewIsAStillModelStandingOnItsWheels) {
    Build();
    // No body, collider or CarController may be left in the scene, so a preview can neither fall,
    // collide nor be driven.
    EXPECT_TRUE(engine::FindObjectsOfType<engine::Rigidbody>(true).empty());
    EXPECT_TRUE(engine::FindObjectsOfType<engine::Collider>(true).empty());
    EXPECT_TRUE(engine::FindObjectsOfType<CarController>(true).empty());
    for (const auto& preview : loader_->CarList) {
        SCOPED_TRACE(preview->name());
        // Everything under the turntable is looks only.
        engine::GameObject* car = preview->transform()->GetChild(0)->GetChild(0)->gameObject();
        // The preview's first child is the turntable, and the turntable's first child is the car
        // model taken here.
        int meshes = 0;
        // Starts far above any real mesh, so the first one replaces it. A car without meshes keeps
        // this value and fails the height check too.
        float lowest = 1e9f;
        for (auto* c : car->GetComponentsInChildren<engine::Component>(true)) {
            // Only these three component types are allowed on the model; anything else fails and
            // is reported by name.
            const bool visual = dynamic_cast<engine::Transform*>(c) || dynamic_cast<engine::MeshFilter*>(c) ||
                                dynamic_cast<engine::MeshRenderer*>(c);
            EXPECT_TRUE(visual) << c->name();
            if (auto* r = dynamic_cast<engine::MeshRenderer*>(c)) {
                ++meshes;
                lowest = std::min(lowest, r->bounds().min().y);
            }
        }
        EXPECT_GE(meshes, 5) << "a body and four wheels";
        // Its wheels, at their springs' rest, stand on the turntable.
        EXPECT_NEAR(lowest, list_->transform()->position().y, 0.02f);
    }
}

TEST_F(CarPreviewListTest, TheShownCarTurnsAndFillsTheLabels) {
    Build();
    // Nothing has been selected yet, so the labels must already show the first car after Build.
    EXPECT_EQ(name_->text(), Preview(0)->Figures.Name);
    EXPECT_EQ(figures_->text(), Preview(0)->Figures.Text());
    engine::Transform* turntable = Preview(0)->Turntable.get();
    ASSERT_NE(turntable, nullptr);
    const float before = turntable->localEulerAngles().y;
    engine_->RunFrames(50);  // 1 s
    // The angle may pass 360 between the two readings: from 350 to 20 the difference is -330, and
    // adding 360 gives the true 30.
    const float turned = std::fmod(turntable->localEulerAngles().y - before + 360.0f, 360.0f);
    // TurnSpeed is in degrees per second, so after one second it equals the angle turned.
    EXPECT_NEAR(turned, list_->TurnSpeed, 0.5f);

    // No frame runs after this call, so the labels and the starting angle must be set within it,
    // before the turntable has moved on.
    loader_->SelectNextCar();
    EXPECT_EQ(name_->text(), Preview(1)->Figures.Name);
    EXPECT_EQ(figures_->text(), Preview(1)->Figures.Text());
    EXPECT_NEAR(Preview(1)->Turntable->localEulerAngles().y, list_->StartAngle, 0.01f)
        << "every car comes on at the same angle";
}

}  // namespace
}  // namespace curbside::testing
