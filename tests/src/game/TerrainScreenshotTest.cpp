// The off-road level's terrain drawn through OpenGL: its four painted layers must show as four
// different surfaces. Needs a display: ctest runs it under xvfb-run with the "display" label;
// elsewhere it skips.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "src/game/LevelBuilder.h"
#include "src/game/LevelFile.h"
#include "src/game/LevelSet.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ScreenshotProbe.h"

namespace curbside {
namespace {

using engine::Vector3;
using testsupport::Rgb;

// Fixture that starts the engine, opens a window, hands a GL backend to the render system and
// builds the level with one sun. The window comes before the backend because GL objects need its
// context, and TearDown takes things down in the opposite order.
class TerrainScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp here with engine_ still null. gtest runs TearDown even so, which is
        // why the shutdown there is guarded.
        if (!testsupport::DisplayTestsEnabled())
            GTEST_SKIP() << "display test: runs under xvfb-run";
        engine_ = testsupport::StartHeadlessEngine(0.02f);
        engine::WindowConfig wc;
        wc.width = 960;
        wc.height = 540;
        wc.resizable = false;
        wc.vSync = false;
        ASSERT_TRUE(engine::Application::OpenWindow(wc)) << "no GL 3.3 context on this display";
        auto gl = std::make_unique<engine::GlBackend>();
        ASSERT_TRUE(gl->ok());
        render_ = std::make_unique<engine::RenderSystem>(std::move(gl));
        engine::QualitySettings::SetQualityLevel(3);

        level_ = LevelSet::LoadLevel("levels/14_OffRoad");
        ASSERT_NE(level_, nullptr);
        LevelBuilder::BuildContent(*level_, engine::GameObject::Create("Level")->transform());
        engine::GameObject* sun = engine::GameObject::Create("Sun");
        sun->transform()->SetRotation(engine::Quaternion::Euler(50, 35, 0));
        auto* light = sun->AddComponent<engine::Light>();
        light->intensity = 1.05f;
        light->shadows = engine::LightShadows::Soft;
    }
    void TearDown() override {
        // The render system goes first because it owns the GL backend, whose objects belong to the
        // context of the window closed below. After a skip it is null and reset does nothing.
        render_.reset();
        if (engine_) {
            engine::Application::CloseWindow();
            testsupport::StopHeadlessEngine(engine_);
        }
    }

    // Adds a new camera on each call and leaves earlier ones active, so a test that wants a second
    // view has to switch the first one off itself.
    engine::Camera* CameraAt(Vector3 at, Vector3 target) {
        engine::GameObject* g = engine::GameObject::Create("Camera");
        g->SetTag("MainCamera");
        g->transform()->SetPosition(at);
        g->transform()->LookAt(target);
        return g->AddComponent<engine::Camera>();
    }
    // A point of the terrain from its local (x, z), on its surface.
    Vector3 Ground(float x, float z) const {
        // SampleHeight takes terrain-local x and z, and adding the corner moves the point into
        // world space. With a corner at (-100, 2, -100) and a height of 5, local (35, 35) becomes
        // (-65, 7, -65).
        const Vector3 c = level_->terrainCorner();
        return {c.x + x, c.y + level_->terrain()->SampleHeight(x, z), c.z + z};
    }
    // The request has to precede Render, which takes the picture. The image is then loaded back
    // from the file, so samples come from what was really written. The checks are EXPECTs because
    // gtest's ASSERT macros cannot be used in a function that returns a value; the caller tests
    // the pointer instead.
    std::shared_ptr<engine::Texture2D> Shoot(const std::string& name) {
        const std::string path = std::string(CURBSIDE_BINARY_DIR) + "/" + name;
        EXPECT_TRUE(render_->RequestScreenshot(path));
        render_->Render();
        EXPECT_TRUE(render_->screenshotOk());
        return engine::Texture2D::Load(path);
    }

    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::RenderSystem> render_;
    std::shared_ptr<const LevelFile> level_;
};

TEST_F(TerrainScreenshot, TheFourPaintedLayersShowAsFourSurfaces) {
    // The camera stands 60 units outside the z = 0 edge and 170 above the ground there, looking at
    // (120, 120), so that one picture holds the four sample points.
    engine::Camera* cam = CameraAt(Ground(120, -60) + Vector3{0, 170, 0}, Ground(120, 120));
    auto img = Shoot("terrain_offroad_overview.png");
    ASSERT_NE(img, nullptr);
    // Cell centres of the paint grid, away from trees and layer borders.
    const Rgb grass = testsupport::SampleAround(*img, cam->WorldToScreenPoint(Ground(35, 35)));
    const Rgb dirt = testsupport::SampleAround(*img, cam->WorldToScreenPoint(Ground(25, 125)));
    const Rgb sand = testsupport::SampleAround(*img, cam->WorldToScreenPoint(Ground(155, 75)));
    const Rgb rock = testsupport::SampleAround(*img, cam->WorldToScreenPoint(Ground(115, 195)));
    SCOPED_TRACE(::testing::Message() << "grass " << grass << ", dirt " << dirt << ", sand " << sand << ", rock " << rock);
    // Channels are compared by ratio, so the check holds over a range of brightness: with red at
    // 0.30, green must exceed 0.36.
    EXPECT_GT(grass.g, grass.r * 1.2f) << "grass is green";
    EXPECT_GT(dirt.r, dirt.g * 1.15f) << "dirt is brown";
    EXPECT_GT(dirt.g, dirt.b * 1.15f);
    EXPECT_GT(sand.luma(), std::max({grass.luma(), dirt.luma(), rock.luma()})) << "sand is the brightest";
    EXPECT_GT(sand.r, sand.b * 1.3f) << "and yellow";
    EXPECT_LT(std::abs(rock.r - rock.b), 0.08f) << "rock is grey";
    EXPECT_GT(rock.luma(), dirt.luma() * 0.9f);

    // Down at the sand plateau on the crest, looking back over the rock to the valley.
    engine::Camera* low = CameraAt(Ground(175, 215) + Vector3{0, 6, 0}, Ground(110, 150));
    (void)low;
    // Both cameras carry the MainCamera tag, so the first is switched off to leave the low one as
    // the view. This second picture is not sampled; Shoot just checks that it was requested and
    // taken.
    cam->gameObject()->SetActive(false);
    Shoot("terrain_offroad_crest.png");
}

}  // namespace
}  // namespace curbside
