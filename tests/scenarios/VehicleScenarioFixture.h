#pragma once
// The vehicle test scene (asphalt, ground and sand areas, a camera on the start, the first car)
// run headless with physics and the null renderer, one fixed step per frame.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/foundation/GroundDetection.h"
#include "src/foundation/ObjectGroundEntity.h"
#include "src/vehicles/VehicleController.h"
#include "src/vehicles/Wheel.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside::scenarios {

class VehicleScenario : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    void SetUp() override {
        engine_ = testsupport::StartHeadlessEngine(kDt);
        engine::SceneLoader::Install();
        engine::LogCapture log;
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("VehicleTest"))
            << ::testing::PrintToString(log.errors());
        ASSERT_TRUE(log.errors().empty()) << ::testing::PrintToString(log.errors());
        engine::GameObject* root = engine::GameObject::Find("FirstCar");
        ASSERT_NE(root, nullptr);
        car = root->GetComponent<VehicleController>();
        ASSERT_NE(car, nullptr);
        rb = car->RB;
        ASSERT_NE(rb, nullptr);
        ASSERT_EQ(car->Wheels.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            wheels[i] = car->Wheels[i];
            ASSERT_NE(wheels[i], nullptr);
        }
        // Every surface of the scene is known to the registry.
        ASSERT_NE(GroundDetection::Instance(), nullptr);
    }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }

    void Seconds(float s) { engine_->RunFrames(static_cast<int>(s / kDt + 0.5f)); }
    void Frames(int n) { engine_->RunFrames(n); }

    // Moves the car (stopped) to a new spot before it settles there.
    void PlaceCar(engine::Vector3 position, engine::Quaternion rotation = engine::Quaternion::identity()) {
        rb->SetPosition(position);
        rb->SetRotation(rotation);
        rb->SetVelocity(engine::Vector3::zero());
        rb->SetAngularVelocity(engine::Vector3::zero());
    }

    bool AllWheelsGrounded() const {
        for (Wheel* w : wheels)
            if (!w->IsGrounded())
                return false;
        return true;
    }

    static float Stiffness(GroundType type) { return GroundDetection::GetGroundConfig(type)->WheelStiffness; }

    std::unique_ptr<engine::Engine> engine_;
    VehicleController* car = nullptr;
    engine::Rigidbody* rb = nullptr;
    std::array<Wheel*, 4> wheels{};  // FL, FR, RL, RR as the template lists them
};

}  // namespace curbside::scenarios
