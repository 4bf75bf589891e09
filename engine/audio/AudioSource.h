#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioPlayback.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"

namespace engine {

class AudioClip;
class AudioSystem;

// How a 3D sound fades with distance. Logarithmic: full up to minDistance, then minDistance / distance,
// held at its maxDistance value beyond that. Linear: from full at minDistance down to silence at
// maxDistance, so a source out of range is not heard at all.
enum class AudioRolloffMode : int { Logarithmic = 0, Linear = 1 };
ENGINE_ENUM_NAMES(AudioRolloffMode, Logarithmic, Linear)

// A sound emitter on a game object. It plays its clip (Play, looping or not) and any number of
// one-shots on top (PlayOneShot), all sharing its volume, pitch and position.
//
// spatialBlend 0 is a 2D sound: full volume, in the middle. 1 is a 3D sound heard from the object's
// position: full volume up to minDistance, then falling off as minDistance / distance (a natural
// inverse-distance roll-off) and no further beyond maxDistance, or with the linear roll-off down to
// silence at maxDistance. In between blends the two. Doppler
// pitch comes from the source's and the listener's movement, scaled by dopplerLevel.
//
// A source stops when it is disabled or its object is deactivated, and pauses while the game is
// paused (time scale 0 or AudioListener::SetPause) unless ignoreListenerPause is set (menu sounds).
class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    void Fields(FieldVisitor& v);

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A different clip stops what the source was playing (not its one-shots).
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float v);  // 0..1
    float pitch() const { return pitch_; }
    void SetPitch(float p);  // 0..3; 1 is the clip's own speed, 0 holds it still
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);  // 0 = 2D .. 1 = 3D
    float minDistance() const { return minDistance_; }
    void SetMinDistance(float metres);
    float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float metres);
    AudioRolloffMode rolloffMode() const { return rolloffMode_; }
    void SetRolloffMode(AudioRolloffMode mode) { rolloffMode_ = mode; }
    float dopplerLevel() const { return dopplerLevel_; }
    void SetDopplerLevel(float level);  // 0..5
    bool ignoreListenerPause() const { return ignoreListenerPause_; }
    void SetIgnoreListenerPause(bool ignore) { ignoreListenerPause_ = ignore; }
    // The volume group the player's settings scale this source by (Effects unless set).
    AudioMixerGroup mixerGroup() const { return mixerGroup_; }
    void SetMixerGroup(AudioMixerGroup group) { mixerGroup_ = group; }

    // Starts the clip from its beginning (again, if it was playing). Nothing on a disabled source;
    // without a clip, nothing but one error line (once per source).
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Holds the clip and the one-shots where they are; UnPause carries on from there.
    void Pause();
    void UnPause();
    // Plays a clip once on top of whatever the source plays, at volume × volumeScale. Never loops.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // True while the clip or a one-shot plays (also while the game is paused), false after Pause.
    bool isPlaying() const;
    // Position of the clip in seconds (0 when it does not play).
    float time() const;
    void SetTime(float seconds);

    // Plays a clip once at a world position on a temporary 3D source, which removes itself when the
    // sound has ended. Returns that source (null without a clip).
    static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position,
                                        float volume = 1.0f);

    // Inspection (tests, the audio system).
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }
    bool isPaused() const { return paused_; }
    const AudioPlayback* mainPlayback() const { return main_.get(); }
    const std::vector<std::unique_ptr<AudioPlayback>>& oneShots() const { return oneShots_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    void Release(AudioPlayback& p);

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;    // m
    float maxDistance_ = 500.0f;  // m
    AudioRolloffMode rolloffMode_ = AudioRolloffMode::Logarithmic;
    float dopplerLevel_ = 1.0f;
    bool ignoreListenerPause_ = false;
    AudioMixerGroup mixerGroup_ = AudioMixerGroup::Effects;

    AudioSystem* system_ = nullptr;  // while enabled
    std::unique_ptr<AudioPlayback> main_;
    std::vector<std::unique_ptr<AudioPlayback>> oneShots_;
    bool paused_ = false;
    bool destroyWhenDone_ = false;
    bool warnedNoClip_ = false;  // Play without a clip was reported
    // Movement for Doppler, measured by the audio system each frame.
    Vector3 lastPosition_;
    Vector3 velocity_;
    bool hasLastPosition_ = false;
};

}  // namespace engine
