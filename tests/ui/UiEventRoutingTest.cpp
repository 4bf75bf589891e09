/*
 * Drives touches and the mouse through the event system one frame at a time and checks which
 * elements hear about it, and in what order. A test sets pointer state on the fixture's input,
 * calls Frame() to route it, then compares the log the recorders share. Taking the log empties it,
 * so an expectation covers what happened since the previous one. Touch entries end in #id and
 * mouse entries do not, because the recorder adds the suffix for ids of zero and up. Buttons are
 * checked through click counters, state and tint.
 */
#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/ui/UiFixture.h"

using namespace uitest;

TEST_F(UiTest, TwoFingersHoldTwoDifferentElements) {
    Record(Element("Gas", 600, 50, 100, 100));
    Record(Element("Brake", 100, 50, 100, 100));
    // Device ids 11 and 22 reach the handlers as pointer ids 0 and 1, numbered in order of
    // touching; 22 keeps id 1 after 11 lifts.
    input.TouchDown(11, {650, 100});
    Frame();
    input.TouchDown(22, {150, 100});
    input.TouchMove(11, {655, 102});
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"Gas:enter#0", "Gas:down#0", "Brake:enter#1", "Brake:down#1"}));
    EXPECT_TRUE(engine::EventSystem::current()->IsPointerOverGameObject(0));
    EXPECT_TRUE(engine::EventSystem::current()->IsPointerOverGameObject(1));

    // Lifting the gas finger releases only the gas pedal; the brake stays held.
    input.TouchUp(11, {655, 102});
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"Gas:up#0", "Gas:click#0", "Gas:exit#0"}));
    EXPECT_FALSE(engine::EventSystem::current()->IsPointerOverGameObject(0));
    Frame();
    EXPECT_TRUE(TakeLog().empty());

    // A finger sliding off its element exits it while still down, and lifting elsewhere is no click.
    input.TouchMove(22, {400, 300});
    Frame();
    input.TouchUp(22, {400, 300});
    Frame();
    // The brake spans 100 to 200 by 50 to 150, so (400, 300) is outside, yet it still gets the up
    // because the press began on it.
    EXPECT_EQ(TakeLog(), (Log{"Brake:exit#1", "Brake:up#1"}));
}

TEST_F(UiTest, PointerUpOutsideFiresUpButNoClick) {
    GameObject* b = Element("Button", 100, 100, 200, 80);
    Record(b);
    int clicks = 0;
    b->AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });

    input.SetMousePosition({150, 120});
    Frame();
    input.SetMouseButton(0, true);
    Frame();
    input.SetMousePosition({500, 500});
    Frame();
    input.SetMouseButton(0, false);
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"Button:enter", "Button:down", "Button:exit", "Button:up"}));
    EXPECT_EQ(clicks, 0);

    // Released over it: the click arrives, after the up.
    input.SetMousePosition({150, 120});
    // Move and press share this frame, and enter must still come before down.
    input.SetMouseButton(0, true);
    Frame();
    input.SetMouseButton(0, false);
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"Button:enter", "Button:down", "Button:up", "Button:click"}));
    EXPECT_EQ(clicks, 1);
    // A mouse keeps hovering after its release, so there is no exit above; a lifted touch does get
    // one.
    EXPECT_TRUE(engine::EventSystem::current()->IsPointerOverGameObject());
}

TEST_F(UiTest, DragStartsPastTheThresholdAndReportsDeltas) {
    Element("Stick", 100, 100, 300, 300)->AddComponent<DragRecorder>(&log);
    input.TouchDown(1, {200, 200});
    Frame();
    input.TouchMove(1, {206, 200});  // within 10 px: not a drag yet
    Frame();
    // 21 px from the press, so the drag begins here; its first delta is 221 - 206 = 15, measured
    // from the previous frame and not from the press.
    input.TouchMove(1, {221, 200});
    Frame();
    input.TouchMove(1, {226, 197});
    Frame();
    input.TouchUp(1, {226, 197});
    Frame();
    // A drag does not cancel the click when the finger lifts over the same element, and enddrag
    // arrives after the click.
    EXPECT_EQ(TakeLog(),
              (Log{"Stick:enter#0", "Stick:down#0", "Stick:begindrag#0", "Stick:drag(15,0)#0",
                   "Stick:drag(5,-3)#0", "Stick:up#0", "Stick:click#0", "Stick:enddrag#0", "Stick:exit#0"}));
}

TEST_F(UiTest, EventsBubbleToTheNearestHandlingAncestor) {
    GameObject* panel = Element("Panel", 0, 0, 400, 400);
    Record(panel);
    Element("Icon", 50, 50, 50, 50, panel);  // no handlers of its own
    input.SetMousePosition({60, 60});
    input.SetMouseButton(0, true);
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"Panel:enter", "Panel:down"}));
    // The raycast lists what is drawn under the point, topmost first, without asking for handlers,
    // so the Icon leads although the Panel got the events.
    auto hits = engine::EventSystem::current()->RaycastAll(engine::Vector2{60, 60});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name(), "Icon");
    EXPECT_EQ(hits[1].gameObject->name(), "Panel");
}

TEST_F(UiTest, HiddenGroupBlocksNothingButAnOpaqueOneDoes) {
    GameObject* b = Element("Button", 100, 100, 200, 80);
    int clicks = 0;
    b->AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });
    GameObject* cover = Element("Cover", 0, 0, 800, 600);  // drawn after, so on top
    Record(cover);
    auto* group = cover->AddComponent<CanvasGroup>();

    auto click = [&] {
        input.TouchDown(3, {150, 120});
        Frame();
        input.TouchUp(3, {150, 120});
        Frame();
    };
    group->SetAlpha(0);
    group->SetBlocksRaycasts(false);
    click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(engine::EventSystem::current()->RaycastAll(engine::Vector2{150, 120}).size(), 1u);

    // Invisible but still blocking: the cover takes the press.
    group->SetBlocksRaycasts(true);
    // Alpha is still 0, so it is blocksRaycasts alone that turns the press away from the button;
    // clicks stays at the earlier 1.
    click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TakeLog(),
              (Log{"Cover:enter#0", "Cover:down#0", "Cover:up#0", "Cover:click#0", "Cover:exit#0"}));
}

TEST_F(UiTest, NonInteractableButtonsDoNotClick) {
    GameObject* panel = Element("Panel", 0, 0, 800, 600);
    GameObject* b = Element("Button", 100, 100, 200, 80, panel);
    auto* button = b->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    auto tap = [&] {
        input.TouchDown(3, {150, 120});
        Frame();
        input.TouchUp(3, {150, 120});
        Frame();
    };
    button->SetInteractable(false);
    tap();
    EXPECT_EQ(clicks, 0);
    button->SetInteractable(true);
    auto* group = panel->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    tap();
    EXPECT_EQ(clicks, 0);
    // The button's own flag is true here; the group on its parent is enough to disable it.
    EXPECT_EQ(button->currentState(), engine::Selectable::State::Disabled);
    group->SetInteractable(true);
    tap();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, ButtonLooksFollowPressAndDisable) {
    GameObject* b = Element("Button", 100, 100, 200, 80);
    auto* button = b->AddComponent<Button>();
    auto* image = b->GetComponent<engine::Image>();
    button->colors.pressedColor = engine::Color(0.5f, 0.5f, 0.5f, 1);
    button->colors.disabledColor = engine::Color(1, 1, 1, 0.25f);
    input.TouchDown(1, {150, 120});
    Frame();
    EXPECT_EQ(image->tint(), engine::Color(0.5f, 0.5f, 0.5f, 1));
    input.TouchUp(1, {150, 120});
    Frame();
    EXPECT_EQ(image->tint(), button->colors.normalColor);
    button->SetInteractable(false);
    Frame();
    EXPECT_EQ(image->tint(), engine::Color(1, 1, 1, 0.25f));
}

// A pressed control whose object is switched off gets nothing more; the event system does not
// crash on it or on an element destroyed under a held finger.
TEST_F(UiTest, DeactivatedAndDestroyedTargetsAreSkipped) {
    GameObject* a = Element("A", 100, 100, 100, 100);
    GameObject* b = Element("B", 400, 100, 100, 100);
    Record(a);
    Record(b);
    input.TouchDown(1, {150, 150});
    input.TouchDown(2, {450, 150});
    Frame();
    // Drops the enter and down entries, so the check below sees what follows the removal.
    TakeLog();
    a->SetActive(false);
    engine::DestroyImmediate(b);
    // Both fingers lift in the first frame after their targets went away; A must not even get an
    // exit.
    input.TouchUp(1, {150, 150});
    input.TouchUp(2, {450, 150});
    Frame();
    EXPECT_TRUE(TakeLog().empty());
}
