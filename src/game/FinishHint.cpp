/*
 * Keeps one static reference to the scene's hint so any code can put up a message, and counts that
 * message down in Update.
 */
#include "src/game/FinishHint.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(FinishHint)

engine::Ref<FinishHint> FinishHint::current_;

void FinishHint::Show(const std::string& message) {
    FinishHint* hint = current_.get();
    if (!hint || !hint->Text)
        return;
    hint->Text->SetText(message);
    if (hint->Group)
        hint->Group->SetAlpha(1.0f);
    // A new message replaces the old one and restarts the full time.
    hint->left_ = hint->ShowTime;
}

const std::string& FinishHint::shown() const {
    static const std::string none;
    return Text ? Text->text() : none;
}

void FinishHint::Awake() {
    if (!Text)
        Text = GetComponentInChildren<engine::Text>();
    if (!Group)
        Group = GetComponent<engine::CanvasGroup>();
    Hide();
    current_ = this;
}

void FinishHint::Hide() {
    if (Text)
        Text->SetText("");
    if (Group)
        Group->SetAlpha(0.0f);
}

void FinishHint::Update() {
    // Zero or less means nothing is showing, so the label is cleared once and then left alone.
    if (left_ <= 0.0f)
        return;
    left_ -= engine::Time::deltaTime();
    if (left_ <= 0.0f)
        Hide();
}

void FinishHint::OnDestroy() {
    // A newer hint may already have taken over in its Awake; its reference must survive this one's
    // destruction.
    if (current_.get() == this)
        current_ = nullptr;
}

}  // namespace curbside
