#pragma once
#include "engine/core/Behaviour.h"

namespace engine {

// The ears of the scene, usually on the player's car. One listener is heard at a time: the one enabled
// most recently; when it goes away the previous enabled one takes over, so moving the listener to
// another car is "add or enable on the new car, destroy or disable on the old one" in either order.
// Without any listener, sounds are heard from the world origin looking along +z.
class AudioListener : public Behaviour {
public:
    ~AudioListener() override;

    // True for the listener being heard.
    bool isActiveListener() const;

    // Master volume over every sound (0..1).
    static float volume();
    static void SetVolume(float volume);
    // Pauses every game sound (sources with ignoreListenerPause keep playing); a time scale of 0 does
    // the same.
    static bool pause();
    static void SetPause(bool pause);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
