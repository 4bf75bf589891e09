#pragma once

namespace engine {
class GameObject;
}

namespace curbside {

// Sound switches shared by the menu and the on-foot character.
struct SoundHelper {
    SoundHelper() = delete;

    // Only one listener can be heard, so two players never share the screen.
    static bool SoundSupportSplitScreen() { return false; }
    // Gives the object an audio listener when it has none. Returns whether one was added.
    static bool TryAddAudioListiner(engine::GameObject* object);
};

}  // namespace curbside
