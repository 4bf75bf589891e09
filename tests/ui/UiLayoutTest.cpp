#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

TEST_F(UiTest, CanvasScalesWithTheWindowBetweenWidthAndHeight) {
    canvas->SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({1920, 1080});
    struct Case {
        int w, h;
        float match, scale;
    };
    // Width fit, height fit, and the log-space blend (half of each doubling).
    for (Case c : {Case{960, 540, 0.5f, 0.5f}, Case{1920, 540, 0, 1}, Case{1920, 540, 1, 0.5f},
                   Case{1920, 540, 0.5f, 0.70710678f}}) {
        canvas->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->ScaleFactorFor(c.w, c.h), c.scale, 1e-5f) << c.w << "x" << c.h << " " << c.match;
    }
    // A bottom-right corner button stays in the corner at any window size, scaled.
    canvas->SetMatchWidthOrHeight(0);
    GameObject* g = GameObject::Create("Corner", canvasObject->transform());
    auto* rt = g->AddComponent<RectTransform>();
    rt->SetAnchorMin({1, 0});
    rt->SetAnchorMax({1, 0});
    rt->SetPivot({1, 0});
    rt->SetSizeDelta({200, 100});
    rt->SetAnchoredPosition({-20, 20});
    Screen::SetSize(960, 540);
    canvas->UpdateLayout(960, 540);
    ExpectRect(rt->worldRect(), {960 - 10 - 100, 10, 100, 50});
    canvas->UpdateLayout(1920, 1080);
    ExpectRect(rt->worldRect(), {1920 - 20 - 200, 20, 200, 100});
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-20, 20));
}

TEST_F(UiTest, StretchedAnchorsFollowTheParentAndTransformMovesUpdateAnchoredPosition) {
    canvas->UpdateLayout(800, 600);
    GameObject* bar = GameObject::Create("Bar", canvasObject->transform());
    auto* rt = bar->AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({1, 1});  // full width along the top
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({-40, 50});  // 20 px margin each side
    rt->SetAnchoredPosition({0, -10});
    ExpectRect(rt->rect(), {-380, -50, 760, 50});
    ExpectRect(rt->worldRect(), {20, 540, 760, 50});

    canvas->UpdateLayout(1000, 600);
    ExpectRect(rt->worldRect(), {20, 540, 960, 50});

    // Game code moving the Transform (a sliding panel) shows up in anchoredPosition and survives layout.
    Vector3 lp = bar->transform()->localPosition();
    bar->transform()->SetLocalPosition({lp.x + 5, lp.y - 30, 7});
    EXPECT_EQ(rt->anchoredPosition(), Vector2(5, -40));
    EXPECT_FLOAT_EQ(rt->anchoredPosition3D().z, 7);
    canvas->UpdateLayout(1000, 600);
    EXPECT_EQ(rt->anchoredPosition(), Vector2(5, -40));
    ExpectRect(rt->worldRect(), {25, 510, 960, 50});
    rt->SetAnchoredPosition3D({0, -10, 3});
    EXPECT_FLOAT_EQ(bar->transform()->localPosition().z, 3);
    ExpectRect(rt->worldRect(), {20, 540, 960, 50});
}

TEST_F(UiTest, RotatedElementsHitTestByTheirOutline) {
    GameObject* wheel = Element("Wheel", 300, 200, 200, 40);  // a flat bar centred at (400, 220)
    auto* rt = wheel->GetComponent<RectTransform>();
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition({400, 220});
    canvas->UpdateLayout(800, 600);
    EXPECT_TRUE(rt->ContainsWorldPoint({480, 220}));
    EXPECT_FALSE(rt->ContainsWorldPoint({400, 300}));
    wheel->transform()->SetLocalEulerAngles({0, 0, 90});  // now standing upright
    EXPECT_FALSE(rt->ContainsWorldPoint({480, 220}));
    EXPECT_TRUE(rt->ContainsWorldPoint({400, 300}));
}

// The dashboard copies a template icon per wheel and then places each copy through its Transform.
TEST_F(UiTest, CopiesOfAnElementStartWhereTheOriginalIs) {
    GameObject* icon = Element("Wheel", 100, 100, 20, 40);
    icon->transform()->SetLocalPosition(icon->transform()->localPosition() + Vector3{30, -10, 0});
    GameObject* copy = engine::Instantiate(icon, canvasObject->transform());
    ASSERT_TRUE(copy);
    canvas->UpdateLayout(800, 600);
    ExpectRect(copy->GetComponent<RectTransform>()->worldRect(), {130, 90, 20, 40});
    ExpectRect(icon->GetComponent<RectTransform>()->worldRect(), {130, 90, 20, 40});
    copy->transform()->SetLocalPosition({-5, 7, 0});  // local to the canvas centre (400, 300)
    canvas->UpdateLayout(800, 600);
    ExpectRect(copy->GetComponent<RectTransform>()->worldRect(), {395, 307, 20, 40});
}
