#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace curbside {

// A line of the game's overlay that tells the player why the finish did not count (a towing level
// reached without the trailer); it shows for ShowTime seconds, then clears. One per scene.
class FinishHint : public engine::Behaviour {
public:
    engine::Ref<engine::Text> Text;          ///< found on this object or below when not set
    engine::Ref<engine::CanvasGroup> Group;  ///< the backing shown with a message; found on this object
    float ShowTime = 4.0f;                   ///< s a message stays up

    ENGINE_FIELDS(Text, Group, ShowTime)

    // Puts up a message on the scene's hint, when it has one.
    static void Show(const std::string& message);
    static FinishHint* Current() { return current_.get(); }

    const std::string& shown() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Hide();

    float left_ = 0.0f;  ///< s until the message clears
    static engine::Ref<FinishHint> current_;
};

}  // namespace curbside
