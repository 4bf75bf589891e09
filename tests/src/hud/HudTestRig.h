#pragma once
// A car that stands still for the dashboard tests: four wheels and an engine part, its own physics
// step switched off so each test writes the state the dashboard reads. The dashboard itself comes
// from the shipped template, so the tests read the designer's wiring too.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "src/damage/DamageableObject.h"
#include "src/hud/CarStateUI.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/Wheel.h"
#include "tests/src/vehicles/CarTestRig.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside::testing {

class HudTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    void SetUp() override { engine_ = testsupport::StartHeadlessEngine(kDt); }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }
    void Frames(int n) { engine_->RunFrames(n); }

    struct StillCar {
        CarController* car = nullptr;
        CarTestControl* control = nullptr;
        std::array<Wheel*, 4> wheels{};
        DamageableObject* engine = nullptr;
    };

    // Wheels at (±0.8, 0.3, 1.4) in front and (±0.8, 0.3, -1.2) behind: the front ones are farthest.
    static StillCar MakeCar(const char* name = "Car", bool withEnginePart = true) {
        StillCar s;
        engine::GameObject* root = engine::GameObject::Create(name);
        root->SetActive(false);
        root->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        s.car = root->AddComponent<CarController>();
        s.control = root->AddComponent<CarTestControl>();
        s.car->CarControl = s.control;
        const engine::Vector3 corners[4] = {{-0.8f, 0.3f, 1.4f}, {0.8f, 0.3f, 1.4f}, {-0.8f, 0.3f, -1.2f}, {0.8f, 0.3f, -1.2f}};
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* w = engine::GameObject::Create("W" + std::to_string(i), root->transform());
            w->transform()->SetLocalPosition(corners[i]);
            w->AddComponent<engine::WheelCollider>()->SetRadius(0.33f);
            s.wheels[i] = w->AddComponent<Wheel>();
            s.car->Wheels.emplace_back(s.wheels[i]);
        }
        if (withEnginePart) {
            engine::GameObject* e = engine::GameObject::Create("Engine", root->transform());
            s.engine = e->AddComponent<DamageableObject>();
            s.car->EngineDamageableObject = s.engine;
        }
        s.car->Engine.MaxRPM = 7000.0f;
        s.car->Engine.CutOffRPM = 6800.0f;
        root->SetActive(true);
        s.car->SetEnabled(false);  // the test is the engine: nothing overwrites what it sets
        return s;
    }

    static CarStateUI* MakeDashboard() {
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/hud/Dashboard", errors);
        EXPECT_TRUE(t) << errors.ToString();
        if (!t)
            return nullptr;
        engine::GameObject* go = engine::Instantiate(*t);
        return go ? go->GetComponent<CarStateUI>() : nullptr;
    }

    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace curbside::testing
