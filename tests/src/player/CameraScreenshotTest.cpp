// The shipped camera rig following a car down a test road, drawn through OpenGL: one picture per
// view, and one with a wall between the car and the chase position. Needs a display: ctest runs it
// under xvfb-run with the "display" label; elsewhere it skips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "tests/src/player/CameraTestRig.h"
#include "tests/support/ScreenshotProbe.h"

namespace curbside::testing {
namespace {

using engine::Color;
using engine::Vector3;

using testsupport::Rgb;

class CameraScreenshot : public CameraTest {
protected:
    void SetUp() override {
        if (!std::getenv("CURBSIDE_DISPLAY_TESTS"))
            GTEST_SKIP() << "display test: runs under xvfb-run";
        CameraTest::SetUp();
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
        BuildRoad();
    }
    void TearDown() override {
        render_.reset();
        engine::Application::CloseWindow();
        CameraTest::TearDown();
    }

    engine::MaterialPtr Mat(const char* name, Color c) {
        auto m = std::make_shared<engine::Material>(name, c);
        materials_.push_back(m);
        return m;
    }
    engine::MeshRenderer* Add(const char* name, engine::MeshPtr mesh, engine::MaterialPtr mat, Vector3 at,
                              engine::Transform* parent = nullptr) {
        engine::GameObject* g = engine::GameObject::Create(name, parent);
        if (parent)
            g->transform()->SetLocalPosition(at);
        else
            g->transform()->SetPosition(at);
        g->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
        auto* r = g->AddComponent<engine::MeshRenderer>();
        r->SetMaterials({std::move(mat)});
        return r;
    }
    // Grass, a dark road along +z with white dashes, blue posts on both sides every 15 m and a sun.
    void BuildRoad() {
        using engine::MeshGenerators;
        Add("Grass", MeshGenerators::Box({400, 0.1f, 800}), Mat("Grass", Color(0.35f, 0.55f, 0.3f, 1)),
            {0, -0.06f, 300});
        Add("Road", MeshGenerators::Box({10, 0.02f, 800}), Mat("Asphalt", Color(0.25f, 0.25f, 0.27f, 1)),
            {0, 0, 300});
        auto white = Mat("Paint", Color(0.95f, 0.95f, 0.95f, 1));
        auto blue = Mat("Post", Color(0.15f, 0.3f, 0.85f, 1));
        for (float z = -60; z < 600; z += 6)
            Add("Dash", MeshGenerators::Box({0.2f, 0.02f, 3}), white, {0, 0.012f, z});
        for (float z = -60; z < 600; z += 15) {
            Add("Post", MeshGenerators::Box({0.4f, 1.5f, 0.4f}), blue, {-7, 0.75f, z});
            Add("Post", MeshGenerators::Box({0.4f, 1.5f, 0.4f}), blue, {7, 0.75f, z});
        }
        engine::GameObject* sun = engine::GameObject::Create("Sun");
        sun->transform()->SetRotation(engine::Quaternion::Euler(50, 30, 0));
        auto* light = sun->AddComponent<engine::Light>();
        light->type = engine::LightType::Directional;
        light->shadows = engine::LightShadows::Soft;
    }
    // The test car, painted: a yellow body, a dark cabin and four black wheels.
    void PaintCar() {
        car_->GetComponentInChildren<engine::MeshRenderer>()->SetMaterials(
            {Mat("Body", Color(0.9f, 0.75f, 0.1f, 1))});
        engine::Transform* t = car_->transform();
        Add("Cabin", engine::MeshGenerators::Box({1.5f, 0.6f, 2.0f}),
            Mat("Glass", Color(0.1f, 0.12f, 0.15f, 1)), {0, 1.65f, -0.3f}, t);
        auto tyre = Mat("Tyre", Color(0.05f, 0.05f, 0.05f, 1));
        for (Vector3 at : {Vector3{-0.95f, 0.35f, 1.4f}, Vector3{0.95f, 0.35f, 1.4f},
                           Vector3{-0.95f, 0.35f, -1.4f}, Vector3{0.95f, 0.35f, -1.4f}}) {
            engine::MeshRenderer* w =
                Add("Wheel", engine::MeshGenerators::Cylinder(0.35f, 0.25f), tyre, at, t);
            w->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 0, 90));
        }
    }
    // Drives the car along +z at `speed` for n frames, as its physics step would report it.
    void DriveFrames(int n, float speed) {
        for (int i = 0; i < n; ++i) {
            Drive(speed);
            car_->transform()->SetPosition(car_->transform()->position() + Vector3{0, 0, speed * kDt});
            Frames(1);
        }
    }
    std::shared_ptr<engine::Texture2D> Shoot(const std::string& name) {
        const std::string path = std::string(CURBSIDE_BINARY_DIR) + "/" + name;
        EXPECT_TRUE(render_->RequestScreenshot(path));
        render_->Render();
        EXPECT_TRUE(render_->screenshotOk());
        return engine::Texture2D::Load(path);
    }
    static Rgb Sample(const engine::Texture2D& img, Vector3 screen) {
        return testsupport::SampleAround(img, screen);
    }
    // The yellow paint, also in shade: red and green close together, well above blue. The red wall
    // and the dark road and cabin fail it.
    static bool Yellow(Rgb c) {
        return c.r > 0.15f && c.g > 0.6f * c.r && c.g < 1.3f * c.r && c.b < 0.5f * c.g;
    }
    // The top of the body behind the cabin: seen from behind, from above and from a chase view.
    Vector3 BodyPoint() const { return car_->transform()->TransformPoint({0, 1.38f, -1.8f}); }

    CameraController* ShippedRig() {
        auto rig = engine::Assets::Load<engine::Template>("templates/CameraRig");
        return rig ? engine::Instantiate(engine::TemplateRef<CameraController>(rig)) : nullptr;
    }

    std::unique_ptr<engine::RenderSystem> render_;
    std::vector<engine::MaterialPtr> materials_;
};

TEST_F(CameraScreenshot, EachViewFollowsTheCarDownTheRoad) {
    BuildCar();
    PaintCar();
    cam_ = ShippedRig();
    ASSERT_NE(cam_, nullptr);
    ASSERT_TRUE(cam_->Initialize(car_));
    ASSERT_TRUE(cam_->MainCamera);  // made from the camera template: the road scene has none

    const char* files[] = {"camera_near.png", "camera_far.png", "camera_cockpit.png", "camera_overhead.png"};
    for (int view = 0; view < 4; ++view) {
        if (view > 0)
            cam_->SetNextCamera();
        DriveFrames(200, 12);
        ASSERT_EQ(cam_->ActivePresetIndex(), view);
        auto img = Shoot(files[view]);
        ASSERT_TRUE(img);
        const CameraPreset& p = *cam_->ActivePreset();
        Vector3 screen = cam_->MainCamera->WorldToScreenPoint(BodyPoint());
        if (p.IsFirstPerson) {
            // From the seat the road runs ahead: the view looks along the car's heading.
            EXPECT_GT(
                engine::Vector3::Dot(cam_->MainCamera->transform()->forward(), car_->transform()->forward()),
                0.95f);
            continue;
        }
        EXPECT_GT(screen.z, 0) << files[view];
        EXPECT_TRUE(Yellow(Sample(*img, screen)))
            << files[view] << " shows the car at " << screen.x << ", " << screen.y;
        // Followed: the car stays near the middle of the picture.
        EXPECT_NEAR(screen.x, 480, 150) << files[view];
    }
}

TEST_F(CameraScreenshot, WallBehindTheCarPullsTheCameraInFrontOfIt) {
    BuildCar();
    PaintCar();
    // A red wall 3.5 m behind the car, across the road.
    engine::MeshRenderer* wall = Add("Wall", engine::MeshGenerators::Box({14, 5, 0.3f}),
                                     Mat("Brick", Color(0.8f, 0.15f, 0.1f, 1)), {0, 2.5f, -3.5f});
    wall->gameObject()->AddComponent<engine::BoxCollider>()->SetSize({14, 5, 0.3f});
    cam_ = ShippedRig();
    ASSERT_NE(cam_, nullptr);
    cam_->Initialize(car_);
    Drive(0);
    Frames(30);
    const Vector3 eye = cam_->MainCamera->transform()->position();
    EXPECT_GT(eye.z, -3.35f) << "camera on the car's side of the wall";
    auto img = Shoot("camera_wall.png");
    ASSERT_TRUE(img);
    Vector3 screen = cam_->MainCamera->WorldToScreenPoint(BodyPoint());
    EXPECT_TRUE(Yellow(Sample(*img, screen))) << "the car, not the wall, fills the view";
}

}  // namespace
}  // namespace curbside::testing
