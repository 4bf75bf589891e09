// The interface is laid out again only when its structure changed; every kind of change must still
// reach the next layout pass (element list, alphas, hit gates, rectangles, control looks).
#include <fmt/format.h>

#include <functional>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

namespace {

// The element list as names with their alpha and hit gate: "A 1 hit, B 0.5 -".
std::string Listing(const Canvas& c) {
    std::string s;
    // Items are listed in the canvas's own order, so the text checks drawing order as well as
    // content: a parent first, then its children by sibling order.
    for (const CanvasItem& it : c.items()) {
        const Graphic* g = it.graphic;
        if (!s.empty())
            s += ", ";
        // An item whose graphic is gone prints a placeholder name, so a stale entry fails the
        // comparison instead of crashing it; {:g} keeps 1 and 0.5 short.
        s += (g ? g->gameObject()->name() : std::string("<gone>")) + " " + fmt::format("{:g}", it.alpha) +
             (it.blocksRaycasts ? " hit" : " -");
    }
    return s;
}

}  // namespace

TEST_F(UiTest, EveryKindOfStructureChangeReachesTheNextLayout) {
    struct Case {
        const char* what;
        std::function<void(GameObject* panel, GameObject* a, GameObject* b)> change;
        const char* listing;
    };
    // Each change starts from the same three elements. Moving A last and putting A under B give
    // the same text, since A is drawn after B either way; switching the panel off empties the list
    // because its children go with it.
    const Case cases[] = {
        {"nothing", [](GameObject*, GameObject*, GameObject*) {}, "Panel 1 hit, A 1 hit, B 1 hit"},
        {"object switched off", [](GameObject*, GameObject* a, GameObject*) { a->SetActive(false); },
         "Panel 1 hit, B 1 hit"},
        {"parent switched off", [](GameObject* p, GameObject*, GameObject*) { p->SetActive(false); }, ""},
        {"image disabled",
         [](GameObject*, GameObject*, GameObject* b) { b->GetComponent<Image>()->SetEnabled(false); },
         "Panel 1 hit, A 1 hit"},
        {"group faded",
         [](GameObject* p, GameObject*, GameObject*) { p->AddComponent<CanvasGroup>()->SetAlpha(0.5f); },
         "Panel 0.5 hit, A 0.5 hit, B 0.5 hit"},
        {"group let through",
         [](GameObject* p, GameObject*, GameObject*) { p->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
         "Panel 1 -, A 1 -, B 1 -"},
        {"group switched off",
         [](GameObject* p, GameObject*, GameObject*) {
             // The group would halve the alpha if it counted; switched off, it must leave 1
             // everywhere.
             auto* g = p->AddComponent<CanvasGroup>();
             g->SetAlpha(0.5f);
             g->SetEnabled(false);
         },
         "Panel 1 hit, A 1 hit, B 1 hit"},
        {"sibling order", [](GameObject*, GameObject* a, GameObject*) { a->transform()->SetAsLastSibling(); },
         "Panel 1 hit, B 1 hit, A 1 hit"},
        {"re-parented", [](GameObject*, GameObject* a, GameObject* b) { a->transform()->SetParent(b->transform()); },
         "Panel 1 hit, B 1 hit, A 1 hit"},
        {"destroyed", [](GameObject*, GameObject* a, GameObject*) { DestroyImmediate(a); }, "Panel 1 hit, B 1 hit"},
        {"image removed",
         [](GameObject*, GameObject* a, GameObject*) { DestroyImmediate(a->GetComponent<Image>()); },
         "Panel 1 hit, B 1 hit"},
        {"child added",
         [](GameObject* p, GameObject*, GameObject*) {
             GameObject* c = GameObject::Create("C", p->transform());
             c->AddComponent<RectTransform>();
             c->AddComponent<Image>();
         },
         "Panel 1 hit, A 1 hit, B 1 hit, C 1 hit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the changes destroy, hide or move the elements.
        GameObject* panel = Element("Panel", 100, 100, 400, 300);
        GameObject* a = Element("A", 120, 120, 50, 50, panel);
        GameObject* b = Element("B", 200, 120, 50, 50, panel);
        // Lets the new elements in, so that the change below meets a settled layout and has to
        // trigger the update itself.
        canvas->UpdateLayout(800, 600);
        canvas->UpdateLayout(800, 600);  // the second pass changes nothing
        EXPECT_EQ(Listing(*canvas), "Panel 1 hit, A 1 hit, B 1 hit");
        c.change(panel, a, b);
        canvas->UpdateLayout(800, 600);
        EXPECT_EQ(Listing(*canvas), c.listing);
        // No change destroys the panel, so it can be destroyed here and takes its children along;
        // a may already be gone and must not be touched.
        DestroyImmediate(panel);
        canvas->UpdateLayout(800, 600);
        // An empty list shows that destruction reached the layout too, and that nothing leaks into
        // the next case.
        EXPECT_EQ(Listing(*canvas), "");
    }
}

TEST_F(UiTest, RectanglesFollowTheirParentsBetweenLayouts) {
    GameObject* panel = Element("Panel", 100, 100, 400, 300);
    GameObject* bar = GameObject::Create("Bar", panel->transform());
    auto* rt = bar->AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 0});  // the panel's full width along its bottom
    rt->SetPivot({0, 0});
    // With stretched anchors the size is added to the parent's: width 400 + 0, height 0 + 20, as
    // both y anchors are 0.
    rt->SetSizeDelta({0, 20});
    rt->SetAnchoredPosition({0, 0});
    bar->AddComponent<Image>();
    canvas->UpdateLayout(800, 600);
    ExpectRect(rt->worldRect(), Rect(100, 100, 400, 20));

    auto* prt = panel->GetComponent<RectTransform>();
    prt->SetSizeDelta({600, 300});
    ExpectRect(rt->rect(), Rect(0, 0, 600, 20));  // read at once, before any layout
    canvas->UpdateLayout(800, 600);
    ExpectRect(rt->worldRect(), Rect(100, 100, 600, 20));

    prt->SetPivot({1, 1});  // the panel's corner stays; its rectangle now ends there
    canvas->UpdateLayout(800, 600);
    // The panel hangs from its fixed corner (100, 100) and now starts at (-500, -200), where the
    // bar has to follow.
    ExpectRect(rt->worldRect(), Rect(100 - 600, 100 - 300, 600, 20));

    // The window grows: a canvas-wide element grows with it.
    GameObject* full = GameObject::Create("Full", canvasObject->transform());
    auto* frt = full->AddComponent<RectTransform>();
    frt->SetAnchorMin({0, 0});
    frt->SetAnchorMax({1, 1});
    frt->SetSizeDelta({0, 0});
    frt->SetAnchoredPosition({0, 0});
    canvas->UpdateLayout(800, 600);
    ExpectRect(frt->worldRect(), Rect(0, 0, 800, 600));
    // The new size comes from the arguments; Screen still says 800 x 600.
    canvas->UpdateLayout(1024, 768);
    ExpectRect(frt->worldRect(), Rect(0, 0, 1024, 768));

    // Moved through its Transform between layouts: hit where it now stands, and the layout keeps it.
    GameObject* box = Element("Box", 600, 400, 50, 50);
    canvas->UpdateLayout(1024, 768);
    // At scale 1 this shifts the box 100 px, from x 600 to 700, without setting its anchored
    // position, so a layout that reused the old value would put it back.
    box->transform()->SetPosition(box->transform()->position() + Vector3{100, 0, 0});
    canvas->UpdateLayout(1024, 768);
    ExpectRect(box->GetComponent<RectTransform>()->worldRect(), Rect(700, 400, 50, 50));
    // (725, 425) is the middle of the moved box and outside its old place, x 600 to 650; Full has
    // no image to be hit.
    auto hits = EventSystem::current()->RaycastAll(Vector2{725, 425});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().gameObject.get(), box);
}

TEST_F(UiTest, ControlLooksFollowTheirGroupsAtTheNextLayout) {
    GameObject* panel = Element("Panel", 100, 100, 400, 300);
    GameObject* g = Element("Button", 120, 120, 100, 40, panel);
    auto* button = g->AddComponent<Button>();
    button->colors.normalColor = Color(1, 1, 1, 1);
    button->colors.disabledColor = Color(0.5f, 0.5f, 0.5f, 1);
    auto* image = g->GetComponent<Image>();
    // No frame is run in this test, so the tint has to be updated by the layout pass itself.
    canvas->UpdateLayout(800, 600);
    EXPECT_EQ(image->tint(), Color(1, 1, 1, 1));
    auto* group = panel->AddComponent<CanvasGroup>();
    // The button's own flag is left alone; the change comes from the parent's group, added after
    // the first layout.
    group->SetInteractable(false);
    canvas->UpdateLayout(800, 600);
    EXPECT_EQ(image->tint(), Color(0.5f, 0.5f, 0.5f, 1));
    group->SetInteractable(true);
    canvas->UpdateLayout(800, 600);
    EXPECT_EQ(image->tint(), Color(1, 1, 1, 1));
}
