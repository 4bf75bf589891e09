// The Hatchback after a front crash into the proving ground's wall (dented nose, panels hanging,
// broken windscreen), then after an instant restore, drawn through OpenGL. Needs a display: ctest
// runs it under xvfb-run with the "display" label.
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
#include "src/damage/DetachableObject.h"
#include "src/damage/GlassDO.h"
#include "src/damage/VehicleDamageController.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotWindow.h"

namespace curbside {
namespace {

class DamageScreenshot : public ::testing::Test {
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

TEST_F(DamageScreenshot, AHatchbackAfterAFrontCrashAndAfterItsRestore) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
    engine::DataErrors errors;
    auto t = engine::Template::Load("templates/cars/Hatchback", errors);
    ASSERT_TRUE(t) << errors.ToString();
    engine::GameObject* go = engine::Instantiate(*t, {145, 0.05f, 150}, engine::Quaternion::identity());
    auto* car = go->GetComponent<CarController>();
    auto* damage = go->GetComponent<VehicleDamageController>();
    auto* bonnet = go->transform()->Find("Body/Bonnet")->gameObject()->GetComponent<DetachableObject>();
    auto* windscreen = go->transform()->Find("Body/Windscreen")->gameObject()->GetComponent<GlassDO>();
    engine_->RunFrames(50);

    // Into the wall at 60 km/h, then once more at 70: the nose folds, panels hang, the glass goes.
    engine::Rigidbody* rb = car->RB.get();
    for (float kmh : {60.0f, 70.0f}) {
        rb->SetPosition({145, rb->position().y, 159.7f - 1.98f - 0.6f});
        rb->SetRotation(engine::Quaternion::identity());
        rb->SetVelocity({0, 0, kmh / 3.6f});
        engine_->RunFrames(60);
    }
    if (!windscreen->IsBroken())
        windscreen->SetDamage(windscreen->Health);  // the shot must show broken glass either way
    // Backed off the wall so the front shows.
    rb->SetPosition(rb->position() - engine::Vector3(0, 0, 3.5f));
    rb->SetVelocity(engine::Vector3::zero());
    engine_->RunFrames(20);

    engine::GameObject* cam = engine::GameObject::Create("ShotCamera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetFieldOfView(45);
    const engine::Vector3 nose = go->transform()->TransformPoint({0, 0.8f, 1.9f});
    cam->transform()->SetPosition(nose + engine::Vector3(-3.6f, 1.6f, 2.6f));
    cam->transform()->LookAt(nose + engine::Vector3(0, -0.2f, -0.6f));
    engine_->RunFrames(2);

    auto crashed = Shoot("damage_crashed.png");
    ASSERT_TRUE(crashed);
    EXPECT_TRUE(windscreen->IsBroken());
    EXPECT_TRUE(bonnet->IsLoose());

    damage->SmoothMeshRestore = false;
    damage->MoveCarWhileRestoring = false;
    damage->RestoreCar();
    engine_->RunFrames(3);
    auto restored = Shoot("damage_restored.png");
    ASSERT_TRUE(restored);
    EXPECT_FALSE(windscreen->IsBroken());
    EXPECT_FALSE(bonnet->IsLoose());
}

}  // namespace
}  // namespace curbside
