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
    hint->left_ = hint->ShowTime;
}

const std::string& FinishHint::shown() const {
    static const std::string none;
    return Text ? Text->text() : none;
}

void FinishHint::Awake() {
    if (!Text)
        Text = GetComponent<engine::Text>();
    if (Text)
        Text->SetText("");
    current_ = this;
}

void FinishHint::Update() {
    if (left_ <= 0.0f)
        return;
    left_ -= engine::Time::deltaTime();
    if (left_ <= 0.0f && Text)
        Text->SetText("");
}

void FinishHint::OnDestroy() {
    if (current_.get() == this)
        current_ = nullptr;
}

}  // namespace curbside
