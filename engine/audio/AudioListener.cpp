/*
 * Registers listeners with the audio system as they are enabled and disabled, and forwards volume
 * and pause to that system, which holds them for all listeners. Removal and the active check go
 * through Find and accept null, so they also work when no audio system exists.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Reflection.h"

namespace engine {

AudioListener::~AudioListener() {
    // Covers a listener destroyed without OnDisable.
    if (AudioSystem* s = AudioSystem::Find())
        s->RemoveListener(*this);
}

bool AudioListener::isActiveListener() const {
    AudioSystem* s = AudioSystem::Find();
    return s && s->activeListener() == this;
}

float AudioListener::volume() {
    return AudioSystem::Get().listenerVolume();
}
void AudioListener::SetVolume(float volume) {
    AudioSystem::Get().SetListenerVolume(volume);
}
bool AudioListener::pause() {
    return AudioSystem::Get().listenerPause();
}
void AudioListener::SetPause(bool pause) {
    AudioSystem::Get().SetListenerPause(pause);
}

void AudioListener::OnEnable() {
    AudioSystem::Get().AddListener(*this);
}

void AudioListener::OnDisable() {
    if (AudioSystem* s = AudioSystem::Find())
        s->RemoveListener(*this);
}

ENGINE_REGISTER_COMPONENT(AudioListener)

}  // namespace engine
