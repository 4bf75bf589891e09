// Draws an interface panel through the GL backend and checks the written PNG. Needs a display: ctest
// runs it under xvfb-run with the "display" label; elsewhere it skips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/ScreenshotProbe.h"

using namespace engine;

namespace {

RectTransform* Place(GameObject* g, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto* rt = g->GetComponent<RectTransform>();
    if (!rt)
        rt = g->AddComponent<RectTransform>();
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

Image* Box(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size, Color c) {
    GameObject* g = GameObject::Create(name, parent);
    Place(g, anchor, pos, size);
    auto* img = g->AddComponent<Image>();
    img->SetColor(c);
    return img;
}

Text* Label(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, const std::string& s,
            int fontSize, Color c) {
    GameObject* g = GameObject::Create(name, parent);
    Place(g, {0.5f, 0.5f}, pos, size);
    auto* t = g->AddComponent<Text>();
    t->SetText(s);
    t->SetFontSize(fontSize);
    t->SetColor(c);
    t->SetAlignment(TextAnchor::MiddleCenter);
    return t;
}

using UiScreenshot = testsupport::GlScreenshotTest;

Color At(const Texture2D& img, int x, int y) {
    return img.GetPixel(x, y);
}

}  // namespace

TEST_F(UiScreenshot, PanelWithButtonSliderFilledImageAndText) {
    Engine engine;
    ASSERT_EQ(Screen::width(), 960);
    GameObject* canvasObject = GameObject::Create("Canvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->SetReferenceResolution({1920, 1080});  // 960 x 540 draws at half scale
    canvas->SetMatchWidthOrHeight(0.5f);
    Transform* root = canvasObject->transform();

    // Panel: 1200 x 800 reference units in the middle, slightly see-through.
    Image* panel = Box("Panel", root, {0.5f, 0.5f}, {0, 0}, {1200, 800}, Color(0.12f, 0.14f, 0.2f, 1));
    panel->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.9f);
    Transform* p = panel->transform();
    Label("Title", p, {0, 320}, {1100, 100}, "Curbside settings", 64, Color::white());

    // Button with its label, in its pressed look to show the tint.
    Image* buttonImage = Box("Button", p, {0.5f, 0.5f}, {-300, 120}, {400, 120}, Color(0.2f, 0.6f, 0.25f, 1));
    auto* button = buttonImage->gameObject()->AddComponent<Button>();
    button->colors.normalColor = Color::white();
    Label("Button Label", buttonImage->transform(), {0, 0}, {400, 120}, "PLAY", 56, Color::white());

    // Slider: track, fill at 70 %, handle.
    GameObject* sliderObject = GameObject::Create("Slider", p);
    Place(sliderObject, {0.5f, 0.5f}, {-300, -120}, {500, 40});
    auto* slider = sliderObject->AddComponent<Slider>();
    Box("Background", sliderObject->transform(), {0.5f, 0.5f}, {0, 0}, {500, 40},
        Color(0.35f, 0.35f, 0.35f, 1));
    GameObject* area = GameObject::Create("Fill Area", sliderObject->transform());
    Place(area, {0.5f, 0.5f}, {0, 0}, {500, 40});
    Image* fill = Box("Fill", area->transform(), {0, 0}, {0, 0}, {0, 0}, Color(1, 0.55f, 0.1f, 1));
    fill->rectTransform()->SetAnchorMin({0, 0});
    fill->rectTransform()->SetAnchorMax({0, 1});
    GameObject* handleArea = GameObject::Create("Handle Area", sliderObject->transform());
    Place(handleArea, {0.5f, 0.5f}, {0, 0}, {500, 40});
    Image* handle =
        Box("Handle", handleArea->transform(), {0, 0.5f}, {0, 0}, {40, 80}, Color(0.95f, 0.95f, 0.95f, 1));
    slider->SetFillRect(fill->rectTransform());
    slider->SetHandleRect(handle->rectTransform());
    slider->SetValue(0.7f);

    // Radial gauge, 3/4 full, clockwise from the top, over a dark ring.
    Box("Gauge Back", p, {0.5f, 0.5f}, {300, -40}, {360, 360}, Color(0.05f, 0.05f, 0.05f, 1));
    Image* gauge = Box("Gauge", p, {0.5f, 0.5f}, {300, -40}, {360, 360}, Color(0.2f, 0.7f, 1, 1));
    gauge->SetType(Image::Type::Filled);
    gauge->SetFillMethod(Image::FillMethod::Radial360);
    gauge->SetFillOrigin(2);
    gauge->SetFillAmount(0.75f);
    Label("Gauge Value", p, {300, -40}, {300, 100}, "75%", 60, Color::white());

    UiSystem ui;
    ui.OnRender();  // records into the renderer's overlay
    const std::string path = std::string(CURBSIDE_BINARY_DIR) + "/ui_panel.png";
    ASSERT_TRUE(render->RequestScreenshot(path));
    render->Render();
    ASSERT_TRUE(render->screenshotOk());
    auto img = Texture2D::Load(path);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width(), 960);

    // At scale 0.5 the panel spans x 180..780, y 70..470 on screen (centre 480, 270).
    Color panelPx = At(*img, 200, 90);
    EXPECT_NEAR(panelPx.b, 0.2f * 0.9f, 0.05f) << "panel";
    Color outside = At(*img, 60, 30);
    EXPECT_LT(outside.r + outside.g + outside.b, panelPx.r + panelPx.g + panelPx.b + 0.01f);
    // Button centre (480 - 150, 270 + 60), green; away from the label's letters.
    Color buttonPx = At(*img, 330 - 90, 330 + 25);
    EXPECT_GT(buttonPx.g, 0.5f) << "button";
    EXPECT_LT(buttonPx.r, 0.3f);
    // Slider at y 210, x 205..455: filled (orange) up to 70 % = x 380, grey after, handle at 380.
    Color filled = At(*img, 250, 210);
    EXPECT_GT(filled.r, 0.8f) << "slider fill";
    EXPECT_LT(filled.b, 0.2f);
    Color track = At(*img, 440, 210);
    EXPECT_NEAR(track.r, 0.35f * 0.9f, 0.08f) << "slider track";
    Color handlePx = At(*img, 380, 225);
    EXPECT_GT(handlePx.r + handlePx.g + handlePx.b, 2.4f) << "slider handle";
    // Gauge centred at (630, 250), radius 90: filled clockwise from the top for three quarters, so the
    // right, bottom and lower left are blue, and the upper-left quarter (135 degrees) is the dark back.
    EXPECT_GT(At(*img, 630 + 70, 250).b, 0.8f) << "gauge right";
    EXPECT_GT(At(*img, 630, 250 - 70).b, 0.8f) << "gauge bottom";
    EXPECT_GT(At(*img, 630 - 70, 250 - 30).b, 0.8f) << "gauge lower left";
    EXPECT_LT(At(*img, 630 - 45, 250 + 45).b, 0.15f) << "gauge gap";
    // Title text: some bright pixels in its line, around y 430.
    int bright = 0;
    for (int x = 300; x < 660; ++x) {
        for (int y = 415; y < 445; ++y) {
            Color c = At(*img, x, y);
            if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f)
                ++bright;
        }
    }
    EXPECT_GT(bright, 200) << "title text";
}
