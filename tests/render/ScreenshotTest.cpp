// Draws the test scene through the GL backend and checks the written PNG. Needs a display: ctest runs
// it under xvfb-run with the "display" label; elsewhere it skips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "tests/render/TestScene.h"
#include "tests/support/ScreenshotProbe.h"

using namespace engine;

namespace {
using testsupport::Rgb;

Rgb Sample(const Texture2D& img, Vector3 screen) {
    return testsupport::SampleAround(img, screen);
}

class Screenshot : public testsupport::GlScreenshotTest {
protected:
    // The request only queues the picture; the following Render draws and writes it. Loading the
    // file back makes the checks cover the PNG on disk rather than a buffer in memory. An ASSERT
    // cannot be used in a function that returns a value, so callers assert on the returned
    // pointer.
    std::shared_ptr<Texture2D> Shoot(const std::string& name) {
        const std::string path = std::string(CURBSIDE_BINARY_DIR) + "/" + name;
        EXPECT_TRUE(render->RequestScreenshot(path));
        render->Render();
        EXPECT_TRUE(render->screenshotOk());
        return Texture2D::Load(path);
    }
};
}  // namespace

TEST_F(Screenshot, TestSceneShowsObjectsShadowEmissionAndOverlay) {
    Engine engine;
    QualitySettings::SetQualityLevel(3);
    auto s = testscene::Build();
    testscene::LayTrail(s, Time::time());
    render->overlay().FillRect({20, 20, 160, 40}, Color(0, 1, 1, 1));
    render->overlay().DrawText("Curbside render test", {200, 20, 400, 40}, 24, Color::white(),
                               TextAnchor::MiddleLeft);
    // Coverage textures draw white times the tint: nothing where empty, the tint where full.
    const Texture2D empty(4, 4, TextureFormat::Alpha8, Color(1, 1, 1, 0));
    const Texture2D full(4, 4, TextureFormat::Alpha8, Color(1, 1, 1, 1));
    // Laid exactly over the cyan rectangle: if empty coverage drew anything, the sample at (100,
    // 40) would shift towards magenta.
    render->overlay().DrawSprite({20, 20, 160, 40}, &empty, {0, 0, 1, 1}, Color(1, 0, 1, 1));
    // Covers y 70 to 110, clear of the rectangle that ends at 60, and is sampled at its centre
    // (100, 90).
    render->overlay().DrawSprite({20, 70, 160, 40}, &full, {0, 0, 1, 1}, Color(1, 0, 1, 1));

    auto img = Shoot("render_test_scene.png");
    ASSERT_TRUE(img);
    // The fixed sample points below, such as the sky at x = 480, count on this width.
    ASSERT_EQ(img->width(), 960);
    auto at = [&](Vector3 world) { return s.camera->WorldToScreenPoint(world); };

    const Rgb red = Sample(*img, at(s.redBox->bounds().center));
    // Loose limits per channel, since lighting and shading change the exact value but not which
    // colour dominates.
    EXPECT_TRUE(red.r > 0.4f && red.g < 0.25f && red.b < 0.25f) << "red box " << red;
    const Rgb swapped = Sample(*img, at(s.swappedBox->bounds().center));
    EXPECT_TRUE(swapped.g > 0.35f && swapped.r < 0.25f) << "swapped material shows green " << swapped;
    // A point in the car's own space, so the sample follows the body wherever the scene places and
    // turns it.
    const Rgb car = Sample(*img, at(s.carBody->transform()->TransformPoint({0, 1.0f, 0.2f})));
    EXPECT_TRUE(car.r > 0.45f && car.g > 0.35f && car.b < 0.3f) << "yellow car body " << car;
    const Rgb lamp = Sample(*img, at(s.lamp->transform()->TransformPoint({0, 0, -0.15f})));
    EXPECT_TRUE(lamp.r > 0.8f && lamp.b > 0.8f && lamp.g < 0.3f)
        << "emission from the property block " << lamp;
    const Rgb sky = Sample(*img, {480, 530, 0});
    EXPECT_NEAR(sky.b, 0.85f, 0.05f) << "sky " << sky;

    const Rgb lit = Sample(*img, at(s.litGroundPoint));
    const Rgb shadow = Sample(*img, at(s.shadowPoint));
    EXPECT_GT(lit.luma(), 0.4f) << lit;
    // Compared with lit ground in the same picture, so a change in overall brightness does not
    // matter. If the lit point reads 0.6, the shadow must stay below 0.45.
    EXPECT_LT(shadow.luma(), lit.luma() * 0.75f) << "the floating box's shadow " << shadow << " vs " << lit;

    const Rgb fire = Sample(*img, at({-3.5f, 3.5f, 6}));
    EXPECT_TRUE(fire.r > fire.g && fire.g > fire.b && fire.r > 0.5f) << "orange particle burst " << fire;
    const Rgb skid = Sample(*img, at(s.trail->points()[20].position));
    // Index 20 needs a trail of at least 21 points, so a shorter one in the test scene would break
    // this read.
    EXPECT_LT(skid.luma(), lit.luma() * 0.6f) << "dark skid trail " << skid;

    const Rgb ui = Sample(*img, {100, 40, 0});
    // Scene lighting does not touch the overlay, so its colours come back almost exactly and the
    // limits can be tight.
    EXPECT_TRUE(ui.r < 0.05f && ui.g > 0.95f && ui.b > 0.95f) << "overlay rectangle " << ui;
    const Rgb tinted = Sample(*img, {100, 90, 0});
    EXPECT_TRUE(tinted.r > 0.95f && tinted.g < 0.05f && tinted.b > 0.95f) << "full coverage, tinted " << tinted;
}

TEST_F(Screenshot, EditsReachTheGpuOnceAndShowInTheNextFrame) {
    Engine engine;
    QualitySettings::SetQualityLevel(2);
    auto s = testscene::Build();
    auto at = [&](Vector3 world) { return s.camera->WorldToScreenPoint(world); };
    // Kept for both pictures: the last check samples the place where the lamp's face was before
    // its vertices moved.
    const Vector3 lampFace = s.lamp->transform()->TransformPoint({0, 0, -0.15f});
    render->Render();
    Mesh& lampMesh = *s.lamp->GetComponent<MeshFilter>()->mesh();  // own copy, uploaded next frame
    render->Render();
    // Read after the mesh copy has been drawn once, so its first upload is already in the
    // baseline.
    const auto uploads = lampMesh.uploadCount();
    render->Render();
    EXPECT_EQ(lampMesh.uploadCount(), uploads) << "an unchanged mesh is not uploaded again";

    // Property block emission off: the lamp reads dark.
    MaterialPropertyBlock off;
    off.SetColor(Shader::EmissionColorId(), Color::black());
    s.lamp->SetPropertyBlock(off);
    // Material swap on the red box.
    s.redBox->SetMaterials({testscene::Mat(s, "White", Color::white())});
    auto img = Shoot("render_after_edits.png");
    ASSERT_TRUE(img);
    const Rgb lamp = Sample(*img, at(lampFace));
    EXPECT_LT(lamp.r, 0.3f) << "emission switched off " << lamp;
    const Rgb box = Sample(*img, at(s.redBox->bounds().center));
    EXPECT_TRUE(box.g > 0.45f && box.b > 0.45f) << "swapped to white " << box;

    // Fold the lamp's vertices down to the ground: one upload, bounds follow, and the lamp is gone.
    auto v = lampMesh.vertices();
    // Squeezes x and z to a tenth and puts every vertex at the same local height, leaving a small
    // flat patch near the ground.
    for (auto& p : v) p = Vector3(p.x * 0.1f, -1.1f, p.z * 0.1f);
    // The vertices go first because normals and bounds are computed from them. These calls only
    // mark the mesh as changed; the upload waits for the next draw, so three edits cost one.
    lampMesh.SetVertices(v);
    lampMesh.RecalculateNormals();
    lampMesh.RecalculateBounds();
    EXPECT_LT(s.lamp->bounds().max().y, 0.2f);
    img = Shoot("render_after_mesh_edit.png");
    // The baseline from before the first picture still holds: swapping a material or property
    // block does not upload the mesh, so only the vertex edit adds to it.
    EXPECT_EQ(lampMesh.uploadCount(), uploads + 1);
    const Rgb where = Sample(*img, at(lampFace));
    EXPECT_GT(where.g, 0.5f) << "bare ground where the lamp glowed " << where;
}
