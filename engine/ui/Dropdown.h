#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class Text;
class Image;

// A choice among options. Clicking it opens a list of the options below it (over everything else on
// its canvas); clicking an option selects it, clicking anywhere else closes the list.
class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
        ENGINE_FIELDS(text)
    };

    std::vector<OptionData> options;

    // Index of the chosen option, kept within the options; onValueChanged fires when it changes.
    int value() const { return value_; }
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    // Shows the chosen option's text in the caption.
    void RefreshShownValue();

    Text* captionText() const { return captionText_.get(); }
    void SetCaptionText(Text* t) { captionText_ = t; }

    // Look of the opened list.
    float itemHeight = 40.0f;
    int itemFontSize = 24;
    Color listColor{0.15f, 0.15f, 0.15f, 0.95f};
    Color itemColor{0.25f, 0.25f, 0.25f, 1.0f};
    Color selectedItemColor{0.35f, 0.45f, 0.65f, 1.0f};
    Color itemTextColor = Color::white();

    Event<int> onValueChanged;

    void Show();
    void Hide();
    bool IsExpanded() const { return list_ != nullptr; }
    // The opened list's root (null while closed), for tests and custom styling.
    GameObject* listObject() const { return list_.get(); }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnDisable() override;
    void Start() override;
    void Fields(FieldVisitor& v);

private:
    void Set(int v, bool notify);
    void OnItemChosen(int index);

    int value_ = 0;
    Ref<Text> captionText_;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

}  // namespace engine
