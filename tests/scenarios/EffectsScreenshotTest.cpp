// The car effects drawn through OpenGL on the proving ground: a coupe after a crash into the wall
// with its engine smoking, and its exhaust flaming on a backfire. Needs a display: ctest runs it under
// xvfb-run with the "display" label.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "src/damage/DamageableObject.h"
#include "src/effects/CarVFX.h"
#include "src/damage/VehicleDamageController.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotWindow.h"

namespace curbside {
namespace {

class EffectsScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("CURBSIDE_DISPLAY_TESTS"))
            GTEST_SKIP() << "display test: runs under xvfb-run";
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.forcedFrameTime = 0.02f});
        render_ = scenarios::OpenShotWindow(*engine_, 1280, 720);
        ASSERT_NE(render_, nullptr);
        engine::QualitySettings::SetQualityLevel(3);
        scenarios::InstallGameSystems(*engine_);
    }
    void TearDown() override {
        engine_.reset();
        engine::Application::CloseWindow();
    }
    std::shared_ptr<engine::Texture2D> Shoot(const std::string& name) {
        const std::string path = std::string(CURBSIDE_BINARY_DIR) + "/" + name;
        EXPECT_TRUE(render_->RequestScreenshot(path));
        engine_->RunFrames(1);
        EXPECT_TRUE(render_->screenshotOk());
        return engine::Texture2D::Load(path);
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::RenderSystem* render_ = nullptr;
};

// Crashed hard enough to smoke: the engine part below a quarter of its health shows the medium and
// the heavy smoke; after a restore the smoke is gone.
TEST_F(EffectsScreenshot, ACrashedCoupesEngineSmokesUntilRestored) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
    engine::DataErrors errors;
    auto t = engine::Template::Load("templates/cars/SportsCoupe", errors);
    ASSERT_TRUE(t) << errors.ToString();
    engine::GameObject* go = engine::Instantiate(*t, {145, 0.05f, 150}, engine::Quaternion::identity());
    auto* car = go->GetComponent<CarController>();
    auto* damage = go->GetComponent<VehicleDamageController>();
    DamageableObject* part = car->EngineDamageableObject.get();
    ASSERT_NE(part, nullptr);
    engine_->RunFrames(50);
    engine::Rigidbody* rb = car->RB.get();
    for (float kmh : {60.0f, 70.0f}) {
        rb->SetPosition({145, rb->position().y, 159.7f - 2.2f - 0.6f});
        rb->SetRotation(engine::Quaternion::identity());
        rb->SetVelocity({0, 0, kmh / 3.6f});
        engine_->RunFrames(60);
    }
    if (part->HealthPercent() > 0.2f)
        part->SetDamage(part->Health - 0.2f * part->InitHealth());  // the shot must show a dying engine
    rb->SetPosition(rb->position() - engine::Vector3(0, 0, 3.5f));
    rb->SetVelocity(engine::Vector3::zero());
    engine_->RunFrames(90);  // the smoke builds up

    engine::GameObject* cam = engine::GameObject::Create("ShotCamera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetFieldOfView(50);
    const engine::Vector3 nose = go->transform()->TransformPoint({0, 0.8f, 1.6f});
    cam->transform()->SetPosition(nose + engine::Vector3(-5.0f, 2.2f, 1.5f));
    cam->transform()->LookAt(nose + engine::Vector3(0, 0.9f, -0.4f));
    engine_->RunFrames(2);
    auto* vfx = go->GetComponentInChildren<CarVFX>();
    ASSERT_NE(vfx, nullptr);
    EXPECT_TRUE(vfx->EngineHealth25Particles->gameObject()->activeSelf());
    EXPECT_TRUE(vfx->EngineHealth50Particles->gameObject()->activeSelf());
    EXPECT_GT(vfx->EngineHealth25Particles->particleCount(), 10);
    ASSERT_TRUE(Shoot("effects_engine_smoke.png"));

    damage->SmoothMeshRestore = false;
    damage->MoveCarWhileRestoring = false;
    damage->RestoreCar();
    engine_->RunFrames(3);
    EXPECT_FALSE(vfx->EngineHealth25Particles->gameObject()->activeSelf());
    EXPECT_FALSE(vfx->EngineHealth50Particles->gameObject()->activeSelf());
}

// A backfire seen from behind: a flame from each pipe.
TEST_F(EffectsScreenshot, ABackfireFlamesFromBothPipes) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
    engine::DataErrors errors;
    auto t = engine::Template::Load("templates/cars/SportsCoupe", errors);
    ASSERT_TRUE(t) << errors.ToString();
    engine::GameObject* go = engine::Instantiate(*t, {20, 0.05f, 20}, engine::Quaternion::identity());
    auto* car = go->GetComponent<CarController>();
    engine_->RunFrames(40);
    engine::GameObject* cam = engine::GameObject::Create("ShotCamera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetFieldOfView(40);
    const engine::Vector3 tail = go->transform()->TransformPoint({0, 0.4f, -2.2f});
    cam->transform()->SetPosition(tail + engine::Vector3(1.6f, 0.9f, -4.2f));
    cam->transform()->LookAt(tail);
    engine_->RunFrames(1);
    car->BackFireAction.SafeInvoke();
    engine_->RunFrames(2);
    auto* vfx = go->GetComponentInChildren<CarVFX>();
    ASSERT_NE(vfx, nullptr);
    for (const auto& flame : vfx->BackFireParticles) EXPECT_EQ(flame->particleCount(), 1);
    ASSERT_TRUE(Shoot("effects_backfire.png"));
}

}  // namespace
}  // namespace curbside
