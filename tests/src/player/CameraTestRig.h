/*
 * Gives each camera test a fresh headless engine with a fixed frame time, its own preferences
 * directory and builders for the scene. A test calls BuildCar and BuildRig, which store their
 * results in car_ and cam_, then alternates Drive, which writes the car's motion, with Frames,
 * which lets the camera react. Drive works on car_ and the Holder, Yaw and Pitch accessors on
 * cam_, so the matching builder has to run first.
 */
#pragma once
// A camera rig and a car built in code for the camera tests. The car's own physics step is switched
// off, so a test sets speed, gear, boost and grounding directly and sees only the camera's response.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "src/player/CameraController.h"
#include "src/vehicles/CarController.h"

namespace curbside::testing {

class CameraTest : public ::testing::Test {
protected:
    // Seconds per frame, so 50 frames make one simulated second however fast the machine is.
    static constexpr float kDt = 0.02f;

    void SetUp() override {
        // Process id and test name keep test processes that run side by side out of each other's
        // preferences; a directory left by an earlier run is removed before use.
        prefsDir_ = std::filesystem::temp_directory_path() /
                    ("curbside-camera-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(prefsDir_);
        engine::PlayerPrefs::SetDataDirectory(prefsDir_);
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        engine_ =
            std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = kDt});
        engine::PhysicsWorld::Instance().ResetSettings();
    }
    void TearDown() override {
        // The engine goes first, while the preferences directory still exists. The preferences are
        // then pointed elsewhere before the directory is deleted.
        engine_.reset();
        engine::PhysicsWorld::Instance().ResetSettings();
        engine::Assets::Clear();
        engine::PlayerPrefs::SetDataDirectory(std::filesystem::temp_directory_path() /
                                              "curbside-prefs-unused");
        std::filesystem::remove_all(prefsDir_);
    }
    void Frames(int n) { engine_->RunFrames(n); }

    // A 1.8 x 1.4 x 4.4 m car at the origin facing +z, its driver seated left of centre (or right).
    CarController* BuildCar(bool withFirstPersonAnchor = true, bool rightHandSeat = false) {
        engine::GameObject* go = engine::GameObject::Create("Car");
        // The car stays inactive while it is put together, so its controller wakes with the
        // collider, rigidbody and seat already in place.
        go->SetActive(false);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize({1.8f, 1.4f, 4.4f});
        // Half the height, so the box spans y = 0 to 1.4 and the car stands on the ground plane.
        box->SetCenter({0, 0.7f, 0});
        go->AddComponent<engine::Rigidbody>()->SetMass(1200);
        engine::GameObject* body = engine::GameObject::Create("Body", go->transform());
        body->transform()->SetLocalPosition({0, 0.7f, 0});
        body->AddComponent<engine::MeshFilter>()->SetSharedMesh(
            engine::MeshGenerators::Box({1.8f, 1.4f, 4.4f}));
        body->AddComponent<engine::MeshRenderer>();
        car_ = go->AddComponent<CarController>();
        if (withFirstPersonAnchor) {
            engine::GameObject* seat = engine::GameObject::Create("Seat", go->transform());
            seat->transform()->SetLocalPosition({rightHandSeat ? 0.35f : -0.35f, 1.15f, 0.1f});
            car_->FirstPersonCameraPos = seat->transform();
        }
        go->SetActive(true);
        // The camera reads the car's state; the car's own step would overwrite what a test sets.
        car_->SetEnabled(false);
        car_->VehicleIsGrounded = true;
        return car_;
    }

    // Sets the car's motion as its physics step would report it.
    void Drive(float speed, int gear = 1, engine::Vector3 direction = {0, 0, 1}) {
        // The direction is normalized, so only speed sets the magnitude: direction {0, 0, 2} at
        // speed 10 gives velocity {0, 0, 10}. CurrentSpeed and the rigidbody's velocity are set
        // together so that they agree.
        car_->CurrentSpeed = speed;
        car_->SetCurrentGear(gear);
        car_->RB->SetVelocity(direction.normalized() * speed);
    }

    static CameraPreset ChasePreset(const char* name) {
        CameraPreset p;
        p.PresetName = name;
        p.EnableRotation = true;
        // Equal end positions make the chase position independent of the car's size, so tests can
        // expect the same offset for any car.
        p.GetMinLocalPosition = p.GetMaxLocalPosition = {0, 2, -6};
        return p;
    }
    static CameraPreset FirstPersonPreset() {
        CameraPreset p;
        p.PresetName = "Cockpit";
        p.IsFirstPerson = true;
        p.EnableRotation = true;
        return p;
    }

    // Root, yaw pivot, pitch pivot and holder, with the given presets; created active (awake).
    CameraController* BuildRig(std::vector<CameraPreset> presets, bool withCamera = true) {
        engine::GameObject* root = engine::GameObject::Create("CameraRig");
        // Inactive until the presets and pivots are assigned, because the controller must find
        // them when it wakes.
        root->SetActive(false);
        engine::GameObject* yaw = engine::GameObject::Create("Yaw", root->transform());
        engine::GameObject* pitch = engine::GameObject::Create("Pitch", yaw->transform());
        engine::GameObject* holder = engine::GameObject::Create("Holder", pitch->transform());
        cam_ = root->AddComponent<CameraController>();
        cam_->CameraPresets = std::move(presets);
        cam_->HorizontalRotation = yaw->transform();
        cam_->VerticalRotation = pitch->transform();
        cam_->CameraParentTransform = holder->transform();
        if (withCamera) {
            engine::GameObject* c = engine::GameObject::Create("Camera", holder->transform());
            c->SetTag("MainCamera");
            // With withCamera false, MainCamera is still unassigned when the rig wakes.
            cam_->MainCamera = c->AddComponent<engine::Camera>();
        }
        root->SetActive(true);
        return cam_;
    }

    // These three dereference cam_, which is null until a rig has been built.
    engine::Transform* Holder() const { return cam_->CameraParentTransform.get(); }
    engine::Transform* Yaw() const { return cam_->HorizontalRotation.get(); }
    engine::Transform* Pitch() const { return cam_->VerticalRotation.get(); }

    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path prefsDir_;
    CarController* car_ = nullptr;
    CameraController* cam_ = nullptr;
};

}  // namespace curbside::testing
