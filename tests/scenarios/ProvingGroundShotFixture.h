#pragma once
// A car on the proving ground drawn through OpenGL at 1280×720 on the highest quality: placed from its
// template, crashed into the wall and backed off it, mended, and seen from a camera put where the shot
// needs.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "src/damage/VehicleDamageController.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/ShotScenarioFixture.h"

namespace curbside::scenarios {

class ProvingGroundShot : public ShotScenario {
protected:
    static constexpr float kWallFaceZ = 159.7f;  ///< m, the face of the wall the crashes are run into

    void SetUp() override {
        ShotScenario::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(OpenGame(1280, 720, 3));
    }

    // The proving ground with a car of that template (under templates/cars/) at `at`; null, with a
    // failure, when either does not load.
    static engine::GameObject* PlaceCar(const std::string& name, engine::Vector3 at) {
        if (!engine::SceneManager::LoadSceneImmediate("ProvingGround")) {
            ADD_FAILURE() << "the proving ground did not load";
            return nullptr;
        }
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/cars/" + name, errors);
        EXPECT_TRUE(t) << errors.ToString();
        return t ? engine::Instantiate(*t, at, engine::Quaternion::identity()) : nullptr;
    }
    // Into the wall at 60 km/h, then once more at 70, each run started `noseAhead` m (the car's front
    // overhang) plus a little short of it, so it hits at that speed.
    void RamTheWall(CarController& car, float noseAhead) {
        engine::Rigidbody* rb = car.RB.get();
        for (float kmh : {60.0f, 70.0f}) {
            rb->SetPosition({145, rb->position().y, kWallFaceZ - noseAhead - 0.6f});
            rb->SetRotation(engine::Quaternion::identity());
            rb->SetVelocity({0, 0, kmh / 3.6f});
            engine_->RunFrames(60);
        }
    }
    // Backed 3.5 m off the wall and stopped, so the front shows.
    static void BackOff(CarController& car) {
        engine::Rigidbody* rb = car.RB.get();
        rb->SetPosition(rb->position() - engine::Vector3(0, 0, 3.5f));
        rb->SetVelocity(engine::Vector3::zero());
    }
    // Every dent and broken part mended in one go, the car left where it stands.
    void RestoreAtOnce(VehicleDamageController& damage) {
        damage.SmoothMeshRestore = false;
        damage.MoveCarWhileRestoring = false;
        damage.RestoreCar();
        engine_->RunFrames(3);
    }
    // The main camera for the shot, at `eye` looking at `at`.
    static engine::Camera* ShotCamera(float fieldOfView, engine::Vector3 eye, engine::Vector3 at) {
        engine::GameObject* cam = engine::GameObject::Create("ShotCamera");
        cam->SetTag("MainCamera");
        auto* camera = cam->AddComponent<engine::Camera>();
        camera->SetFieldOfView(fieldOfView);
        cam->transform()->SetPosition(eye);
        cam->transform()->LookAt(at);
        return camera;
    }
};

}  // namespace curbside::scenarios
