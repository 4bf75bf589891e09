/*
 * Adds an audio listener to an object unless a live one is already on it.
 */
#include "src/hud/SoundHelper.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"

namespace curbside {

bool SoundHelper::TryAddAudioListiner(engine::GameObject* object) {
    if (!object)
        return false;
    // A listener already marked for destruction does not count, so its replacement can be added
    // before it is gone.
    for (engine::AudioListener* listener : object->GetComponents<engine::AudioListener>())
        if (!listener->IsMarkedForDestroy())
            return false;
    object->AddComponent<engine::AudioListener>();
    return true;
}

}  // namespace curbside
