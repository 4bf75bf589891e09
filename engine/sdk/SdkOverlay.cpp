/*
 * Draws a banner, a full-screen advertisement and a two-button dialog on one canvas above the
 * game. The widgets are built hidden on first use, and later calls only refill and show them. A
 * full-screen advertisement lives while kind_ is not None: Tick runs its countdown, and both the
 * close and the action button end in CloseFullScreen, which reports whether the time had run out.
 * Dialogs wait in a queue whose front entry is the one on screen, and answering it brings up the
 * next.
 */
#include "engine/sdk/SdkOverlay.h"

#include <cmath>
#include <map>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteGenerators.h"

namespace engine::sdk {

namespace {

// The overlay's layout is designed on a 1920 × 1080 screen and scaled to the window.
constexpr int kSortingOrder = 1000;  // above every canvas of the game
const Color kPanel{0.10f, 0.11f, 0.15f, 0.97f};
const Color kCard{0.12f, 0.13f, 0.17f, 1.0f};
const Color kPaper{0.96f, 0.96f, 0.97f, 1.0f};
const Color kInk{0.10f, 0.11f, 0.14f, 1.0f};
const Color kMuted{0.66f, 0.69f, 0.76f, 1.0f};
const Color kTag{1.0f, 0.84f, 0.25f, 1.0f};
const Color kGrey{0.55f, 0.57f, 0.62f, 1.0f};

// Places a new child by anchors and pivot. With equal anchors size is the actual size; along an
// axis where they differ it is added to the anchored span, so -120 inside a 1240 wide card gives
// 1120.
GameObject* Element(GameObject* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                    Vector2 size, Vector2 position) {
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return go;
}

// Fills the parent's rectangle.
GameObject* Stretch(GameObject* parent, const char* name) {
    return Element(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

Image* Paint(GameObject* go, Color color, bool takesClicks) {
    auto* image = go->AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(takesClicks);
    return image;
}

Text* Label(GameObject* go, std::string text, int size, Color color, TextAnchor alignment) {
    auto* label = go->AddComponent<Text>();
    label->SetText(std::move(text));
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetAlignment(alignment);
    // A label over a button must not catch the click meant for the button's face.
    label->SetRaycastTarget(false);
    return label;
}

// Sprites are made once per aspect and kept for the rest of the run, so the two 300 by 92 dialog
// buttons share one.
std::shared_ptr<Sprite> Rounded(float aspect) {
    static std::map<float, std::shared_ptr<Sprite>> made;
    auto& s = made[aspect];
    if (!s)
        s = SpriteGenerators::ByName("RoundedRect", {{"aspect", aspect}, {"radius", 0.3f}, {"size", 256}});
    return s;
}

// A rounded button with a centred label; returns the label.
Text* MakeButton(GameObject* parent, const char* name, Vector2 anchor, Vector2 size, Vector2 position,
                 Color color, Color ink, const std::string& text, int fontSize, std::function<void()> onClick) {
    // The anchor doubles as pivot, so position runs from that corner or edge of the parent to the
    // same one of the button.
    GameObject* go = Element(parent, name, anchor, anchor, anchor, size, position);
    Image* face = Paint(go, color, true);
    face->SetSprite(Rounded(size.x / size.y));
    auto* button = go->AddComponent<Button>();
    button->onClick.Subscribe(std::move(onClick));
    return Label(Stretch(go, "Label"), text, fontSize, ink, TextAnchor::MiddleCenter);
}

// Kinds without a case of their own, None included, read as a plain advertisement.
const char* KindName(SdkOverlay::FullScreenKind kind) {
    switch (kind) {
        case SdkOverlay::FullScreenKind::Rewarded:
            return "REWARDED VIDEO";
        case SdkOverlay::FullScreenKind::AppOpen:
            return "WELCOME BACK  \xC2\xB7  AD";
        default:
            return "ADVERTISEMENT";
    }
}

}  // namespace

// Called first by each Show method, since the widget pointers are unset until Build has run.
void SdkOverlay::EnsureBuilt() {
    if (!root_)
        Build();
}

void SdkOverlay::Build() {
    GameObject* root = GameObject::Create("SDK Overlay", SceneManager::persistentScene());
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    canvas->SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({1920, 1080});
    canvas->SetMatchWidthOrHeight(0.5f);
    // The first scene may have no event system (the splash); the dialog must take clicks there too.
    // A scene's own event system, enabled later, takes over while it lives.
    GameObject::Create("SDK EventSystem", SceneManager::persistentScene())->AddComponent<EventSystem>();
    root_ = root;
    BuildBanner(root);
    BuildFullScreen(root);
    BuildDialog(root);
}

void SdkOverlay::BuildBanner(GameObject* canvas) {
    // A standard banner: a strip in the middle of the top edge.
    GameObject* banner = Element(canvas, "Banner", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {1000, 110}, {0, 0});
    Paint(banner, kPanel, true);
    bannerAccent_ = Paint(Element(banner, "Accent", {0, 0}, {0, 1}, {0, 0.5f}, {12, 0}, {0, 0}), kTag, false);
    GameObject* tag = Element(banner, "Tag", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {58, 34}, {30, 0});
    Paint(tag, kTag, false)->SetSprite(Rounded(58.0f / 34.0f));
    Label(Stretch(tag, "Text"), "AD", 22, kInk, TextAnchor::MiddleCenter);
    bannerTitle_ = Label(Element(banner, "Title", {0, 0}, {0, 1}, {0, 0.5f}, {360, 0}, {106, 0}), "", 34,
                         Color::white(), TextAnchor::MiddleLeft);
    // The width is 1000 - 500 = 500 from x 480, so the line ends 20 short of the right edge; the
    // title before it ends at 106 + 360 = 466.
    bannerLine_ = Label(Element(banner, "Line", {0, 0}, {1, 1}, {0, 0.5f}, {-500, -16}, {480, 0}), "", 24, kMuted,
                        TextAnchor::MiddleLeft);
    banner->SetActive(false);
    banner_ = banner;
}

void SdkOverlay::BuildFullScreen(GameObject* canvas) {
    GameObject* screen = Stretch(canvas, "FullScreen");
    Paint(screen, {0.02f, 0.02f, 0.03f, 0.97f}, true);  // takes every click meant for the game below
    GameObject* card = Element(screen, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1240, 700}, {0, 0});
    Paint(card, kCard, true);
    cardStripe_ = Paint(Element(card, "Stripe", {0, 1}, {1, 1}, {0.5f, 1}, {0, 16}, {0, 0}), kTag, false);
    kindLabel_ = Label(Element(card, "Kind", {0, 1}, {0, 1}, {0, 1}, {700, 50}, {44, -44}), "", 28, kTag,
                       TextAnchor::MiddleLeft);
    advertiserLabel_ = Label(Element(card, "Advertiser", {0, 1}, {0, 1}, {0, 1}, {700, 40}, {44, -92}), "", 24,
                             kMuted, TextAnchor::MiddleLeft);
    // Its right edge sits 250 from the card's, clear of the close button, which takes up 36 + 180
    // = 216.
    countdown_ = Label(Element(card, "Countdown", {1, 1}, {1, 1}, {1, 1}, {420, 60}, {-250, -40}), "", 30,
                       Color::white(), TextAnchor::MiddleRight);
    closeLabel_ = MakeButton(card, "Close", {1, 1}, {180, 68}, {-36, -36}, {0.26f, 0.28f, 0.34f, 1},
                             Color::white(), "Close", 30, [this] { CloseFullScreen(); });
    cardTitle_ = Label(Element(card, "Title", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-120, 140}, {0, 80}), "", 92,
                       Color::white(), TextAnchor::MiddleCenter);
    cardLine_ = Label(Element(card, "Line", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-220, 120}, {0, -50}), "", 38,
                      kMuted, TextAnchor::MiddleCenter);
    actionLabel_ = MakeButton(card, "Action", {0.5f, 0}, {460, 96}, {0, 70}, kTag, kInk, "", 36,
                              [this] { PressFullScreenAction(); });
    // MakeButton returns the label, so the face to recolour is reached through the label's parent.
    actionImage_ = actionLabel_->gameObject()->ParentObject()->GetComponent<Image>();
    // The video's progress along the bottom edge of the card.
    GameObject* progress = Element(card, "Progress", {0, 0}, {1, 0}, {0.5f, 0}, {0, 12}, {0, 0});
    Paint(progress, {0.22f, 0.24f, 0.29f, 1}, false);
    GameObject* fill = Stretch(progress, "Fill");
    progressFill_ = Paint(fill, kTag, false);
    // As a filled image it is revealed by a fraction from 0 to 1, which RefreshCountdown sets.
    progressFill_->SetType(Image::Type::Filled);
    progressFill_->SetFillMethod(Image::FillMethod::Horizontal);
    progressFill_->SetFillOrigin(0);
    progress_ = progress;
    screen->SetActive(false);
    fullScreen_ = screen;
}

void SdkOverlay::BuildDialog(GameObject* canvas) {
    GameObject* dialog = Stretch(canvas, "Dialog");
    Paint(dialog, {0.0f, 0.0f, 0.0f, 0.72f}, true);
    GameObject* box = Element(dialog, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1120, 600}, {0, 0});
    Paint(box, kPaper, true)->SetSprite(Rounded(1120.0f / 600.0f));
    dialogTitle_ = Label(Element(box, "Title", {0, 1}, {1, 1}, {0.5f, 1}, {-120, 90}, {0, -50}), "", 54, kInk,
                         TextAnchor::MiddleLeft);
    // The height is 600 - 300 = 300, shifted up 20, so the text area starts 170 above the box's
    // bottom, over buttons that end at 50 + 92 = 142.
    dialogBody_ = Label(Element(box, "Body", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-120, -300}, {0, 20}), "", 32,
                        {0.25f, 0.27f, 0.32f, 1}, TextAnchor::UpperLeft);
    declineLabel_ = MakeButton(box, "Decline", {1, 0}, {300, 92}, {-390, 50}, {0.86f, 0.87f, 0.9f, 1}, kInk, "",
                               32, [this] { AnswerDialog(false); });
    acceptLabel_ = MakeButton(box, "Accept", {1, 0}, {300, 92}, {-60, 50}, {0.95f, 0.55f, 0.15f, 1}, kInk, "", 32,
                              [this] { AnswerDialog(true); });
    dialog->SetActive(false);
    dialog_ = dialog;
}

// ---- banner ----------------------------------------------------------------------------------------

void SdkOverlay::ShowBanner(const HouseAdCard& card) {
    EnsureBuilt();
    bannerAccent_->SetColor(card.accent);
    bannerTitle_->SetText(card.title);
    bannerLine_->SetText(card.line);
    banner_->SetActive(true);
}

void SdkOverlay::HideBanner() {
    if (GameObject* b = banner_.get())
        b->SetActive(false);
}

bool SdkOverlay::bannerVisible() const {
    const GameObject* b = banner_.get();
    return b && b->activeSelf();
}

// ---- full screen -----------------------------------------------------------------------------------

void SdkOverlay::ShowFullScreen(FullScreenKind kind, const HouseAdCard& card, const std::string& advertiser,
                                float seconds, std::function<void(bool)> onClose, std::function<void()> onAction) {
    EnsureBuilt();
    kind_ = kind;
    // A negative length becomes 0, which means no countdown: the advertisement counts as completed
    // from the start.
    duration_ = std::max(0.0f, seconds);
    remaining_ = duration_;
    // No real second is -1, so the first refresh writes the labels.
    shownSecond_ = -1;
    onClose_ = std::move(onClose);
    onAction_ = std::move(onAction);
    cardStripe_->SetColor(card.accent);
    actionImage_->SetColor(card.accent);
    kindLabel_->SetText(KindName(kind));
    advertiserLabel_->SetText(advertiser);
    cardTitle_->SetText(card.title);
    cardLine_->SetText(card.line);
    // The card's button is a tap on the advertisement: shown only where the network listens for it.
    // Without it the words move down into the middle of the card.
    const bool action = static_cast<bool>(onAction_);
    actionLabel_->SetText("Let's drive");
    actionImage_->gameObject()->SetActive(action);
    cardTitle_->rectTransform()->SetAnchoredPosition({0, action ? 80.0f : 30.0f});
    cardLine_->rectTransform()->SetAnchoredPosition({0, action ? -50.0f : -100.0f});
    // Stands when there is no countdown; with one, RefreshCountdown turns it into Skip.
    closeLabel_->SetText("Close");
    progress_->SetActive(duration_ > 0.0f);
    countdown_->gameObject()->SetActive(duration_ > 0.0f);
    // Refreshed while the screen is still hidden, so the last advertisement's countdown is not
    // seen.
    RefreshCountdown();
    fullScreen_->SetActive(true);
}

// Ends the advertisement once; a second call finds kind_ at None and returns. Closing a 5 s video
// with 2 s left reports false, at 0 it reports true.
void SdkOverlay::CloseFullScreen() {
    if (kind_ == FullScreenKind::None)
        return;
    const bool completed = remaining_ <= 0.0f;
    kind_ = FullScreenKind::None;
    if (GameObject* s = fullScreen_.get())
        s->SetActive(false);
    // The callback is taken out and the state cleared before it runs, so it may show another
    // advertisement without that one's callbacks being wiped here.
    auto onClose = std::move(onClose_);
    onClose_ = nullptr;
    onAction_ = nullptr;
    if (onClose)
        onClose(completed);
}

void SdkOverlay::PressFullScreenAction() {
    if (kind_ == FullScreenKind::None || !onAction_)
        return;
    // The action is reported before the close, so its listener runs ahead of onClose.
    onAction_();
    // Following the advertisement leaves it, as a tap on a real one opens the store.
    CloseFullScreen();
}

// Time runs down only while an advertisement is up. A frame longer than what is left stops at
// exactly 0, the value CloseFullScreen takes as completed.
void SdkOverlay::Tick(float unscaledDeltaTime) {
    if (kind_ == FullScreenKind::None || remaining_ <= 0.0f)
        return;
    remaining_ = std::max(0.0f, remaining_ - unscaledDeltaTime);
    RefreshCountdown();
}

void SdkOverlay::RefreshCountdown() {
    if (duration_ <= 0.0f)
        return;
    // With 1.25 s left of 5 the bar is at 0.75. The early return above keeps this from dividing by
    // 0.
    progressFill_->SetFillAmount(1.0f - remaining_ / duration_);
    // The label changes once a second, so the frame does not build a string every time.
    const int second = static_cast<int>(std::ceil(remaining_));
    // The second is rounded up, so 4.2 s left reads as 5, and 0 comes only when the time is really
    // over.
    if (second == shownSecond_)
        return;
    shownSecond_ = second;
    if (second > 0) {
        countdown_->SetText("Reward in " + std::to_string(second) + " s");
        closeLabel_->SetText("Skip");
    } else {
        countdown_->SetText("Reward earned");
        closeLabel_->SetText("Close");
    }
}

// ---- dialog ----------------------------------------------------------------------------------------

void SdkOverlay::ShowDialog(DialogView view, std::function<void(bool)> onAnswer) {
    EnsureBuilt();
    // A dialog asked for while another is open waits its turn; only one that enters an empty queue
    // is shown at once.
    dialogs_.push_back({std::move(view), std::move(onAnswer)});
    if (dialogs_.size() == 1)
        PresentDialog();
}

// Shows the front of the queue, or hides the dialog when the queue is empty. The entry stays in
// place, as AnswerDialog still needs its callback.
void SdkOverlay::PresentDialog() {
    if (dialogs_.empty()) {
        if (GameObject* d = dialog_.get())
            d->SetActive(false);
        return;
    }
    const DialogView& v = dialogs_.front().view;
    dialogTitle_->SetText(v.title);
    dialogBody_->SetText(v.body);
    acceptLabel_->SetText(v.accept);
    declineLabel_->SetText(v.decline);
    dialog_->SetActive(true);
}

void SdkOverlay::AnswerDialog(bool accepted) {
    if (dialogs_.empty())
        return;
    // Moved out first because erasing destroys the entry.
    auto onAnswer = std::move(dialogs_.front().onAnswer);
    dialogs_.erase(dialogs_.begin());
    // Runs before the callback, so a dialog the callback asks for joins a queue that already
    // matches the screen.
    PresentDialog();
    if (onAnswer)
        onAnswer(accepted);
}

}  // namespace engine::sdk
