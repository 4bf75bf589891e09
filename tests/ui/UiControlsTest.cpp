/*
 * Drives the UI controls as a player would and checks what they report, how they are laid out and
 * what they draw. The cases build elements with the fixture's Element, feed touches into its input
 * and run Frame so that the controls see them. Positions and group settings are read back after
 * UpdateLayout, because a change to an element shows in the canvas only after the next layout.
 * Filled images are checked by the area of their triangles, and the sprite case works on a small
 * content folder that it writes itself.
 */
#include <unistd.h>

#include <filesystem>
#include <numeric>

#include "engine/core/Assets.h"
#include "engine/render/RenderSystem.h"

#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {
// Sums half the absolute cross product of two edges over each group of three vertices. The
// absolute value makes the winding irrelevant, and overlapping triangles count twice, so a fill
// that covers a spot twice shows up as too much area. For (0,0), (200,0), (0,100) it gives 10000;
// an empty list gives 0.
float Area(const std::vector<engine::Vertex2D>& v) {
    float a = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        engine::Vector2 p = v[i].position, q = v[i + 1].position, r = v[i + 2].position;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}
}  // namespace

TEST_F(UiTest, FilledImagesCoverTheirShare) {
    auto* image = Element("Gauge", 0, 0, 200, 100)->GetComponent<Image>();
    image->SetType(Image::Type::Filled);
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
    };
    // The radial amounts are multiples of 1/8 because only there do share of turn and share of
    // area agree: a sweep of 1/12 turn would cover about 0.072 of the square, not 0.083. Amounts 0
    // and 1 check the empty and the full image.
    for (Case c : {Case{Image::FillMethod::Horizontal, 0, true, 0.3f},
                   Case{Image::FillMethod::Horizontal, 1, true, 0.3f},
                   Case{Image::FillMethod::Vertical, 0, true, 0.75f},
                   Case{Image::FillMethod::Radial360, 0, true, 0.25f},
                   Case{Image::FillMethod::Radial360, 2, false, 0.625f},
                   Case{Image::FillMethod::Radial360, 1, true, 0.125f},
                   Case{Image::FillMethod::Radial360, 3, true, 1.0f},
                   Case{Image::FillMethod::Radial360, 0, true, 0.0f}}) {
        // One image serves all the cases, so every setting is written each time and nothing
        // carries over from the case before.
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillClockwise(c.clockwise);
        image->SetFillAmount(c.amount);
        std::vector<engine::Vertex2D> v;
        image->BuildGeometry(v, engine::Color::white());
        // Radial fills sweep the normalised square, so eighths of a turn are eighths of the area.
        float expected = 200 * 100 * c.amount;
        EXPECT_NEAR(Area(v), expected, 0.5f)
            << static_cast<int>(c.method) << " " << c.origin << " " << c.amount;
    }
    // Horizontal from the right keeps the right part.
    image->SetFillMethod(Image::FillMethod::Horizontal);
    image->SetFillOrigin(1);
    image->SetFillAmount(0.25f);
    std::vector<engine::Vertex2D> v;
    image->BuildGeometry(v, engine::Color::white());
    // The area is the same whichever side is kept, so the leftmost vertex decides: a quarter of
    // 200 is 50, which leaves x from 150 to 200.
    float minX = 1e9f;
    for (auto& p : v) minX = std::min(minX, p.position.x);
    EXPECT_NEAR(minX, 150, 1e-3f);  // local rect spans 0..200 with the pivot at the bottom-left
}

TEST_F(UiTest, SliderFollowsThePointerAndReportsChanges) {
    GameObject* s = Element("Slider", 100, 100, 400, 40);
    auto* slider = s->AddComponent<Slider>();
    GameObject* area = Element("Fill Area", 100, 100, 400, 40, s);
    GameObject* fill = Element("Fill", 100, 100, 400, 40, area);
    auto* fillRt = fill->GetComponent<RectTransform>();
    // With no size and no offset of its own the fill takes its rectangle from its anchors alone,
    // and those are what the slider moves.
    fillRt->SetSizeDelta({0, 0});
    fillRt->SetAnchoredPosition({0, 0});
    slider->SetFillRect(fillRt);
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    std::vector<float> changes;
    slider->onValueChanged.Subscribe([&](float v) { changes.push_back(v); });

    // The slider spans x 100 to 500, so 400 is (400 − 100) / 400 = 0.75 of the way, or 7.5 on a
    // range of 0 to 10.
    input.TouchDown(1, {400, 120});  // 3/4 along
    Frame();
    EXPECT_NEAR(slider->value(), 7.5f, 1e-4f);
    EXPECT_NEAR(fillRt->anchorMax().x, 0.75f, 1e-5f);
    // The anchors change at once but the world rectangle only with a layout; after it the width is
    // 0.75 × 400 = 300.
    canvas->UpdateLayout(800, 600);
    EXPECT_NEAR(fillRt->worldRect().width, 300, 1e-3f);
    // Dragging follows at once (no threshold) and clamps at the ends.
    input.TouchMove(1, {900, 120});
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 10);
    input.TouchUp(1, {900, 120});
    Frame();
    // Exactly two reports: releasing at the place of the last move does not repeat the 10.
    EXPECT_EQ(changes, (std::vector<float>{7.5f, 10}));

    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    slider->SetValue(1e9f);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    slider->SetValueWithoutNotify(2);
    // A notification would have put 2 at the end of the list.
    EXPECT_EQ(changes.back(), 10);
}

TEST_F(UiTest, DropdownOpensAListAndPicksAnOption) {
    GameObject* d = Element("Quality", 100, 400, 200, 40);
    GameObject* caption = Element("Label", 100, 400, 200, 40, d);
    auto* label = caption->AddComponent<Text>();
    auto* dropdown = d->AddComponent<Dropdown>();
    dropdown->SetCaptionText(label);
    dropdown->AddOptions({"Low", "Medium", "High"});
    dropdown->itemHeight = 30;
    // The caption shows the first option as soon as options exist, before anything is picked.
    EXPECT_EQ(label->text(), "Low");
    std::vector<int> changes;
    dropdown->onValueChanged.Subscribe([&](int v) { changes.push_back(v); });

    // Press and release each get a frame of their own, so the control sees both halves of the
    // click.
    auto tap = [&](engine::Vector2 p) {
        input.TouchDown(1, p);
        Frame();
        input.TouchUp(1, p);
        Frame();
    };
    tap({150, 420});
    ASSERT_TRUE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->listObject()->transform()->childCount(), 3);
    // The list hangs below the control: item 2 ("High") spans y 310..340.
    tap({150, 325});
    // With the control's lower edge at y 400 and items 30 high, item 0 spans 370 to 400 and item 1
    // 340 to 370, so 325 is the middle of item 2.
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(label->text(), "High");
    EXPECT_EQ(changes, (std::vector<int>{2}));

    // A click beside an open list closes it and changes nothing.
    tap({150, 420});
    ASSERT_TRUE(dropdown->IsExpanded());
    tap({700, 50});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    // The last valid index is 2, so 7 must not get through as the value.
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->value(), 2);
}

TEST_F(UiTest, DrawsCanvasesInHierarchyOrderWithGroupAlpha) {
    GameObject* panel = Element("Panel", 0, 0, 400, 300);
    panel->GetComponent<Image>()->SetColor(engine::Color(0, 0, 1, 0.8f));
    panel->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    GameObject* t = GameObject::Create("Title", panel->transform());
    auto* trt = t->AddComponent<RectTransform>();
    trt->SetSizeDelta({200, 40});
    auto* text = t->AddComponent<Text>();
    text->SetText("Level 3");
    text->SetFontSize(20);
    GameObject* hidden = Element("Hidden", 0, 0, 10, 10, panel);
    hidden->SetActive(false);

    engine::DrawList2D list;
    ui.Draw(list);
    // The panel comes before its child, so the title is painted over it, and the inactive element
    // adds no command.
    ASSERT_EQ(list.commands().size(), 2u);
    EXPECT_EQ(list.commands()[0].text, "");
    EXPECT_EQ(list.commands()[1].text, "Level 3");
    const auto& v = list.vertices()[list.commands()[0].firstVertex];
    // The image's own alpha times the group's is 0.8 × 0.5 = 0.4. Blue stays at 1, so the colour
    // is not premultiplied by alpha.
    EXPECT_NEAR(v.color.a, 0.4f, 1e-5f);
    EXPECT_NEAR(v.color.b, 1.0f, 1e-5f);
}

TEST_F(UiTest, SpritesLoadByNameFromTheContentFolder) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("curbside-sprites-" + std::to_string(::getpid()));
    fs::create_directories(root / "sprites");
    std::vector<std::uint8_t> px(4 * 4 * 4, 255);
    ASSERT_TRUE(engine::WritePng((root / "sprites/Dot.png").string(), px.data(), 4, 4));
    // The store is emptied before the root changes, so nothing loaded from the previous folder can
    // answer for a name in this one.
    engine::Assets::Clear();
    engine::Assets::SetContentRoot(root);
    auto sprite = engine::Assets::Load<engine::Sprite>("sprites/Dot");
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(sprite->texture);
    EXPECT_EQ(sprite->texture->width(), 4);
    engine::DataErrors errors;
    // A missing sprite gives an empty result and an entry in errors, so the caller can go on and
    // report it.
    EXPECT_FALSE(engine::Assets::Load<engine::Sprite>("sprites/Missing", errors));
    EXPECT_FALSE(errors.empty());
    engine::Assets::Clear();
    fs::remove_all(root);
}

TEST_F(UiTest, NestedGroupsMultiplyUnlessOneIgnoresItsParents) {
    GameObject* outer = Element("Outer", 0, 0, 400, 400);
    outer->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    GameObject* inner = Element("Inner", 0, 0, 200, 200, outer);
    auto* innerGroup = inner->AddComponent<engine::CanvasGroup>();
    innerGroup->SetAlpha(0.5f);
    canvas->UpdateLayout(800, 600);
    ASSERT_EQ(canvas->items().size(), 2u);
    // Item 0 is the outer element and item 1 the inner one, whose alpha is 0.5 × 0.5 = 0.25. Once
    // it ignores its parents, only its own 0.5 is left.
    EXPECT_FLOAT_EQ(canvas->items()[1].alpha, 0.25f);
    innerGroup->SetIgnoreParentGroups(true);
    canvas->UpdateLayout(800, 600);
    EXPECT_FLOAT_EQ(canvas->items()[1].alpha, 0.5f);
    outer->GetComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false);
    canvas->UpdateLayout(800, 600);
    EXPECT_FALSE(canvas->items()[0].blocksRaycasts);
    EXPECT_TRUE(canvas->items()[1].blocksRaycasts);  // ignores the outer group
}
