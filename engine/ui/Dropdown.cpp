/*
 * Shows the chosen option in a caption and opens a list of options on click. Show builds a blocker
 * and a list of buttons under the root canvas, outside the control's own subtree; a click on an
 * item goes through OnItemChosen, one on the blocker straight to Hide. Whatever changes the
 * options or value here also refreshes the caption. The popup is built anew at each opening, so
 * option changes do not reach a list already open.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Dropdown)

void Dropdown::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("options", options);
    v("value", value_);
    v("captionText", captionText_);
    v("itemHeight", itemHeight);
    v("itemFontSize", itemFontSize);
}

void Dropdown::Start() {
    RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
    int n = static_cast<int>(options.size());
    // With three options, 7 becomes 2 and -1 becomes 0; an empty list gives 0. The change test
    // compares this clamped value, so asking for 7 while 2 is chosen notifies nobody.
    int c = n == 0 ? 0 : std::clamp(v, 0, n - 1);
    bool changed = c != value_;
    value_ = c;
    RefreshShownValue();
    if (changed && notify)
        onValueChanged.SafeInvoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // Resets the choice directly, without raising onValueChanged.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (Text* t = captionText_.get()) {
        // With no options, value_ is 0 but names nothing, so the caption is emptied.
        bool has = value_ >= 0 && value_ < static_cast<int>(options.size());
        t->SetText(has ? options[static_cast<size_t>(value_)].text : std::string());
    }
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    if (IsExpanded() || options.empty())
        return;
    Canvas* canvas = GetComponentInParent<Canvas>(true);
    // Climbs past nested canvases to the root, so the popup covers the whole interface tree and
    // not just an inner canvas.
    while (canvas && !canvas->isRootCanvas()) {
        Transform* p = canvas->transform()->parent();
        canvas = p ? p->gameObject()->GetComponentInParent<Canvas>(true) : nullptr;
    }
    RectTransform* self = GetComponent<RectTransform>();
    if (!canvas || !self)
        return;
    Transform* root = canvas->transform();
    RectTransform* rootRect = canvas->GetComponent<RectTransform>();
    Rect rootLocal = rootRect->rect();

    // A transparent full-canvas button under the list closes it on any click outside.
    GameObject* blocker = GameObject::Create("Blocker", root);
    auto* brt = blocker->AddComponent<RectTransform>();
    brt->SetAnchorMin({0, 0});
    brt->SetAnchorMax({1, 1});
    brt->SetSizeDelta({0, 0});
    brt->SetAnchoredPosition({0, 0});
    blocker->AddComponent<Image>()->SetColor(Color::clear());
    blocker->AddComponent<Button>()->onClick.Subscribe([this] { Hide(); });
    blocker_ = blocker;

    // The list hangs below the control, as wide as it, in the canvas's own units.
    Vector3 corners[4];
    self->GetWorldCorners(corners);
    // Going through world space accounts for whatever scales and offsets lie between the control
    // and the root canvas.
    Vector3 bottomLeft = root->InverseTransformPoint(corners[0]);
    Vector3 bottomRight = root->InverseTransformPoint(corners[3]);
    float width = bottomRight.x - bottomLeft.x;
    float height = itemHeight * static_cast<float>(options.size());

    GameObject* list = GameObject::Create("Dropdown List", root);
    auto* lrt = list->AddComponent<RectTransform>();
    lrt->SetAnchorMin({0, 0});
    lrt->SetAnchorMax({0, 0});
    lrt->SetPivot({0, 1});
    lrt->SetSizeDelta({width, height});
    // Anchors at zero measure from the root's lower-left corner, while the point is relative to
    // its pivot. With a centred 1920x1080 root, min is (-960, -540), so a corner at (-100, 50)
    // becomes (860, 590). The list's top-left pivot lands there.
    lrt->SetAnchoredPosition(Vector2{bottomLeft.x, bottomLeft.y} - rootLocal.min());
    list->AddComponent<Image>()->SetColor(listColor);
    list_ = list;

    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item =
            GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text, list->transform());
        auto* irt = item->AddComponent<RectTransform>();
        irt->SetAnchorMin({0, 1});
        irt->SetAnchorMax({1, 1});
        irt->SetPivot({0.5f, 1});
        // Leaves a margin of 2 units around each item. With itemHeight 30, items are 26 high and
        // their tops lie at -2, -32, -62, which leaves 4 units between neighbours.
        irt->SetSizeDelta({-4, itemHeight - 4});
        irt->SetAnchoredPosition({0, -static_cast<float>(i) * itemHeight - 2});
        auto* bg = item->AddComponent<Image>();
        bg->SetColor(static_cast<int>(i) == value_ ? selectedItemColor : itemColor);
        // Each handler captures its own copy of the index, as the loop variable is gone by the
        // time of the click.
        int index = static_cast<int>(i);
        item->AddComponent<Button>()->onClick.Subscribe([this, index] { OnItemChosen(index); });

        GameObject* label = GameObject::Create("Item Label", item->transform());
        auto* trt = label->AddComponent<RectTransform>();
        trt->SetAnchorMin({0, 0});
        trt->SetAnchorMax({1, 1});
        trt->SetSizeDelta({-16, 0});
        trt->SetAnchoredPosition({0, 0});
        auto* text = label->AddComponent<Text>();
        text->SetText(options[i].text);
        text->SetFontSize(itemFontSize);
        text->SetColor(itemTextColor);
        text->SetAlignment(TextAnchor::MiddleLeft);
        // Lets clicks on the text reach the item's image and button behind it.
        text->SetRaycastTarget(false);
    }
}

void Dropdown::OnItemChosen(int index) {
    // Closes first, so anything that reacts to the new value finds the popup already gone.
    Hide();
    SetValue(index);
}

void Dropdown::Hide() {
    // Hidden at once (no more drawing or hits this frame), removed at the end of the frame: the
    // click that closes the list is still being delivered to one of its buttons.
    for (Ref<GameObject>* r : {&list_, &blocker_}) {
        if (GameObject* g = r->get()) {
            g->SetActive(false);
            Destroy(g);
        }
        r->reset();
    }
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The popup hangs under the root canvas, so disabling the control would not hide it by itself.
    Hide();
}

}  // namespace engine
