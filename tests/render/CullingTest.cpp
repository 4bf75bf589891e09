/*
 * Renders small scenes through a RenderSystem on a NullBackend and checks which renderers count as
 * visible and what the frame holds. Objects are placed through their transforms, Render() tests
 * them against the cameras' frustums, and isVisible() reports that result, so a move shows only
 * after another Render(). Disabling or deactivating a renderer shows at once. Screen size and
 * quality level shape the frustum and are static, so they are set before rendering. One test
 * checks the frustum planes alone, and another compares the light headless frame with a full one.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSystem.h"
#include "tests/render/TestScene.h"

using namespace engine;

namespace {
class Culling : public ::testing::Test {
protected:
    // Declared before the render system, so it is constructed first and destroyed last.
    Engine engine;
    RenderSystem render{std::make_unique<NullBackend>()};
    Camera* cam = nullptr;

    void SetUp() override {
        // The aspect ratio sets how wide the frustum is and the quality level caps how far it
        // reaches, so both are fixed here for the positions used below to give stable answers.
        Screen::SetSize(1280, 720);
        QualitySettings::SetQualityLevel(2);
        GameObject* g = GameObject::Create("Camera");
        g->SetTag("MainCamera");
        cam = g->AddComponent<Camera>();  // at the origin looking along +z
    }
    MeshRenderer* BoxAt(Vector3 p, const char* name = "Box") {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetPosition(p);
        g->AddComponent<MeshFilter>()->SetSharedMesh(MeshGenerators::Box({1, 1, 1}));
        return g->AddComponent<MeshRenderer>();
    }
};
}  // namespace

TEST_F(Culling, VisibleOnlyInsideSomeCameraFrustum) {
    struct Case {
        const char* what;
        Vector3 at;
        bool visible;
    };
    // The boxes are 1 m wide, so the last one spans z from -0.3 to 0.7: its centre is closer than
    // the near plane, yet its front part is in view. Testing centres instead of bounds would lose
    // it.
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, true},
        {"behind the camera", {0, 0, -10}, false},
        {"far off to the side", {40, 0, 10}, false},
        {"straddling the left edge", {-10.2f, 0, 10}, true},
        {"past the far plane", {0, 0, 1200}, false},
        {"closer than the near plane, overlapping it", {0, 0, 0.2f}, true},
    };
    std::vector<MeshRenderer*> boxes;
    for (const Case& c : cases) boxes.push_back(BoxAt(c.at, c.what));
    // Besides checking the initial answer, asking here puts each box among the renderers that a
    // headless frame tests.
    for (MeshRenderer* b : boxes) EXPECT_FALSE(b->isVisible()) << "nothing rendered yet";
    render.Render();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i]->isVisible(), cases[i].visible) << cases[i].what;
}

TEST_F(Culling, AnswersForTheLastRenderedFrame) {
    MeshRenderer* box = BoxAt({0, 0, 10});
    render.Render();
    ASSERT_TRUE(box->isVisible());
    box->transform()->SetPosition({0, 0, -10});
    EXPECT_TRUE(box->isVisible()) << "still the answer of the frame that was drawn";
    render.Render();
    EXPECT_FALSE(box->isVisible());

    // Brought back into view and rendered, so that the false below can come only from disabling it
    // and not from the earlier cull.
    box->transform()->SetPosition({0, 0, 10});
    render.Render();
    box->SetEnabled(false);
    EXPECT_FALSE(box->isVisible()) << "a disabled renderer is not visible";
    // Enabled and rendered again for the same reason: deactivating the object must hide it by
    // itself, with no Render() in between.
    box->SetEnabled(true);
    render.Render();
    box->gameObject()->SetActive(false);
    EXPECT_FALSE(box->isVisible());
}

TEST_F(Culling, AnyCameraCountsAndEachHasItsOwnMask) {
    MeshRenderer* behind = BoxAt({0, 0, -10});
    GameObject* rear = GameObject::Create("Rear Camera");
    // Half a turn about y makes this camera look along -z, so the box at z = -10 is 10 m in front
    // of it and still behind the main one.
    rear->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    Camera* rearCam = rear->AddComponent<Camera>();
    render.Render();
    EXPECT_TRUE(behind->isVisible());

    behind->gameObject()->SetLayer(5);
    // Clears bit 5 only, so this camera still draws the other layers. The main camera cannot make
    // up for it because it faces away.
    rearCam->SetCullingMask(~(1 << 5));
    render.Render();
    EXPECT_FALSE(behind->isVisible()) << "the only camera facing it skips its layer";
    // The rear camera has no MainCamera tag, so adding it must not change which camera is the main
    // one.
    EXPECT_EQ(Camera::main(), cam);
}

TEST_F(Culling, DrawDistanceOfTheQualityLevelCapsTheFarPlane) {
    // 400 m lies between the two draw distances used here, so only the quality level decides the
    // answer.
    MeshRenderer* far = BoxAt({0, 0, 400});
    QualitySettings::SetQualityLevel(3);  // 1000 m
    render.Render();
    EXPECT_TRUE(far->isVisible());
    QualitySettings::SetQualityLevel(0);  // 150 m
    render.Render();
    EXPECT_FALSE(far->isVisible());
    QualitySettings::SetQualityLevel(2);
}

TEST_F(Culling, MeshEditMovesTheBoundsThatCullingUses) {
    // Per-object copy: editing it must not touch the shared mesh nor the other object using it.
    MeshPtr shared = MeshGenerators::Box({1, 1, 1});
    MeshRenderer* a = BoxAt({0, 0, 10}, "A");
    MeshRenderer* b = BoxAt({0, 0, 10}, "B");
    a->GetComponent<MeshFilter>()->SetSharedMesh(shared);
    // Both objects share one mesh and one position, so any later difference in visibility must
    // come from the mesh edit.
    b->GetComponent<MeshFilter>()->SetSharedMesh(shared);

    MeshFilter* fa = a->GetComponent<MeshFilter>();
    // The first mesh() call copies the shared mesh and installs the copy in the filter, which is
    // why sharedMesh() returns it afterwards. A fresh copy on each call would lose earlier edits.
    const MeshPtr own = fa->mesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(fa->sharedMesh(), own);
    EXPECT_EQ(fa->mesh(), own) << "the copy is made once";

    // Push every vertex of A's copy 30 m behind the camera.
    auto v = own->vertices();
    // This changes a local array only; the mesh sees it when SetVertices is called. That call
    // leaves the bounds alone, so culling goes on using the old box until they are recomputed.
    for (auto& p : v) p.z -= 30;
    own->SetVertices(v);
    render.Render();
    EXPECT_TRUE(a->isVisible()) << "bounds not recomputed yet";
    // The local centre moves from z = 0 to -30, and with the object at z = 10 the world centre
    // becomes -20, behind the camera.
    own->RecalculateBounds();
    EXPECT_NEAR(a->bounds().center.z, -20, 1e-4f);
    render.Render();
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    // The shared mesh keeps its old vertex, 30 m ahead of the edited one, so the copy owns its
    // data.
    EXPECT_NEAR(shared->vertices()[0].z, v[0].z + 30, 1e-5f);
}

TEST(Frustum, BoxTestAgainstPlanes) {
    // The view matrix is on the right because it applies first: a world point goes to camera space
    // and then through a 60 degree, square projection with near plane 1 and far plane 100.
    const Matrix4x4 vp =
        Matrix4x4::Perspective(60, 1, 1, 100) * Matrix4x4::View(Vector3::zero(), Quaternion::identity());
    const Frustum f = Frustum::FromMatrix(vp);
    EXPECT_TRUE(f.Contains({0, 0, 50}));
    EXPECT_FALSE(f.Contains({0, 0, 0.5f}));
    EXPECT_FALSE(f.Contains({0, 0, 101}));
    EXPECT_FALSE(f.Contains({0, 40, 50}));  // tan(30°) * 50 ≈ 28.9
    // The centre at y = 30 is itself outside the 28.9 limit, but the box reaches down past it. The
    // one centred at 40 stays wholly above.
    EXPECT_TRUE(f.Intersects(Bounds({0, 30, 50}, {4, 4, 4})));
    EXPECT_FALSE(f.Intersects(Bounds({0, 40, 50}, {4, 4, 4})));
}

// With the null backend a frame only marks visibility and samples trails; what it would have drawn
// is built when read. Both must agree with a full frame of the same scene: the same renderers seen,
// the same numbers and lists.
TEST(HeadlessFrame, AgreesWithAFullFrame) {
    Engine engine;
    Screen::SetSize(1280, 720);
    QualitySettings::SetQualityLevel(2);
    auto scene = testscene::Build();
    testscene::LayTrail(scene, 0.0f);
    // Gives the scene something out of view; if everything were visible, the two frames would
    // agree even with no culling at all.
    testscene::Add("Behind", MeshGenerators::Box({1, 1, 1}), scene.materials.front(), {0, 1, -40});
    RenderSystem lazy(std::make_unique<NullBackend>());
    RenderSystem full(std::make_unique<NullBackend>());
    full.SetFullFrames(true);
    // A copy of the list, so that both passes look at the same renderers in the same order and the
    // indices into seenFull match.
    std::vector<Renderer*> all(RenderRegistry::renderers().begin(), RenderRegistry::renderers().end());
    ASSERT_GT(all.size(), 5u);

    full.Render();
    // Saved before the second system renders, because isVisible() is asked of the renderer, not of
    // a system, and the next frame replaces the answer.
    std::vector<bool> seenFull;
    for (Renderer* r : all) seenFull.push_back(r->isVisible());
    const RenderStats expect = full.stats();
    const RenderFrame& f = full.lastFrame();
    // at(0) throws if the frame has no view, which fails the test instead of reading past the end.
    const std::size_t items = f.items.size(), opaque = f.views.at(0).opaque.size(),
                      casters = f.views.at(0).shadowCasters.size(), effects = f.views.at(0).effects.size();

    lazy.Render();
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->isVisible(), seenFull[i]) << all[i]->gameObject()->name();
    // Reading the statistics makes the lazy system build its lists. The visibility loop comes
    // first so that it checks what the frame itself marked.
    const RenderStats got = lazy.stats();
    EXPECT_EQ(got.renderers, expect.renderers);
    EXPECT_EQ(got.visible, expect.visible);
    EXPECT_EQ(got.drawItems, expect.drawItems);
    EXPECT_EQ(got.shadowCasters, expect.shadowCasters);
    EXPECT_EQ(got.particles, expect.particles);
    EXPECT_EQ(got.trailPoints, expect.trailPoints);
    EXPECT_EQ(got.glows, expect.glows);
    const RenderFrame& g = lazy.lastFrame();
    EXPECT_EQ(g.items.size(), items);
    // Must stop the test on failure, since the lines below index the first view unchecked.
    ASSERT_EQ(g.views.size(), 1u);
    EXPECT_EQ(g.views[0].opaque.size(), opaque);
    EXPECT_EQ(g.views[0].shadowCasters.size(), casters);
    EXPECT_EQ(g.views[0].effects.size(), effects);
    EXPECT_GT(expect.visible, 0);
    EXPECT_LT(expect.visible, expect.renderers) << "the scene has renderers out of view";
}

// Headless, only renderers someone asks about are tested each frame: the first question is answered
// from the last frame's views, and from then on the answer follows the renderer as it moves.
TEST_F(Culling, HeadlessVisibilityAnswersAtOnceAndFollowsMoves) {
    MeshRenderer* ahead = BoxAt({0, 0, 10}, "ahead");
    MeshRenderer* behind = BoxAt({0, 0, -10}, "behind");
    render.Render();
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_FALSE(behind->isVisible());
    // The two swap places without a new question before the frame, so each answer must flip
    // through the per-frame test alone.
    ahead->transform()->SetPosition({0, 0, -10});
    behind->transform()->SetPosition({0, 0, 10});
    render.Render();
    EXPECT_FALSE(ahead->isVisible());
    EXPECT_TRUE(behind->isVisible());
    ahead->gameObject()->SetActive(false);
    render.Render();
    EXPECT_FALSE(ahead->isVisible()) << "inactive";
    // Switched back on where a camera sees it, it is tested again without being asked first; one
    // destroyed while watched is simply gone from the next frame.
    ahead->transform()->SetPosition({0, 0, 10});
    ahead->gameObject()->SetActive(true);
    render.Render();
    render.Render();
    EXPECT_TRUE(ahead->isVisible()) << "active again, in view";
    // The pointer dangles from here on, so only the other box may be asked. The next frame must
    // drop the destroyed renderer from those it tests.
    DestroyImmediate(behind->gameObject());
    render.Render();
    EXPECT_TRUE(ahead->isVisible());
}
