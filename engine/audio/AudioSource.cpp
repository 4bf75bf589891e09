/*
 * Keeps the record of what one source plays, a main playback and a list of one-shots, and changes
 * it on play, stop, pause and seek. Voices belong to the audio system, which this code asks to
 * release or hold them. OnEnable connects the source to that system and OnDisable disconnects it;
 * outside that span Play and PlayOneShot start nothing.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetField.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace engine {

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
    // Normally OnDisable has already let go; an object torn down without it must not leave the audio
    // system pointing at freed memory.
    if (system_) {
        // Stop needs system_ to give the voices back, so it comes before the source is removed.
        // After a normal OnDisable system_ is null and this block is skipped.
        Stop();
        system_->RemoveSource(*this);
    }
}

void AudioSource::Fields(FieldVisitor& v) {
    v("clip", clip_);
    v("volume", volume_);
    v("pitch", pitch_);
    v("loop", loop_);
    v("mute", mute_);
    v("playOnAwake", playOnAwake_);
    v("spatialBlend", spatialBlend_);
    v("minDistance", minDistance_);
    v("maxDistance", maxDistance_);
    v("rolloffMode", rolloffMode_);
    v("dopplerLevel", dopplerLevel_);
    v("ignoreListenerPause", ignoreListenerPause_);
    v("mixerGroup", mixerGroup_);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again must not cut off the sound that is playing.
    if (clip == clip_)
        return;
    clip_ = std::move(clip);
    // One-shots hold their own clips and play on.
    if (main_) {
        Release(*main_);
        main_.reset();
    }
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
}
void AudioSource::SetPitch(float p) {
    pitch_ = std::clamp(p, 0.0f, 3.0f);
}
void AudioSource::SetSpatialBlend(float blend) {
    spatialBlend_ = std::clamp(blend, 0.0f, 1.0f);
}
void AudioSource::SetMinDistance(float metres) {
    minDistance_ = std::max(metres, 0.0f);
}
void AudioSource::SetMaxDistance(float metres) {
    maxDistance_ = std::max(metres, 0.0f);
}
void AudioSource::SetDopplerLevel(float level) {
    dopplerLevel_ = std::clamp(level, 0.0f, 5.0f);
}

void AudioSource::Release(AudioPlayback& p) {
    if (system_)
        system_->ReleaseVoice(p);
}

void AudioSource::Play() {
    if (!clip_) {
        // A sound that was meant to play and cannot is said once, not passed over in silence.
        if (!warnedNoClip_)
            Log::Error("[{0}] AudioSource: Play without a clip", gameObject()->name());
        warnedNoClip_ = true;
        return;
    }
    // Tested after the clip, so a missing clip is reported even on a disabled source.
    if (!system_ || !isActiveAndEnabled())
        return;
    // Give the old voice back before its record is replaced and the voice number is lost.
    if (main_)
        Release(*main_);
    main_ = std::make_unique<AudioPlayback>();
    main_->clip = clip_;
    // A restart takes a new serial, so it ranks as the youngest sound when equally loud ones
    // compete for a voice.
    main_->serial = system_->NextSerial();
    paused_ = false;
}

void AudioSource::Stop() {
    if (main_)
        Release(*main_);
    for (auto& p : oneShots_) Release(*p);
    main_.reset();
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::Pause() {
    // An idle source does not become paused. If it did, a later PlayOneShot would start out held,
    // since it does not clear paused_.
    if (!main_ && oneShots_.empty())
        return;
    paused_ = true;
    // Let go of the voices now, so the sound stops where it was rather than at the end of the frame.
    if (system_) {
        if (main_)
            system_->HoldVoice(*main_);
        for (auto& p : oneShots_) system_->HoldVoice(*p);
    }
}

void AudioSource::UnPause() {
    if (!paused_)
        return;
    paused_ = false;
    // It sounds again from the end of this frame on; no time passes for it before that.
    if (main_)
        main_->fresh = true;
    for (auto& p : oneShots_) p->fresh = true;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip || !system_ || !isActiveAndEnabled())
        return;
    auto p = std::make_unique<AudioPlayback>();
    p->clip = std::move(clip);
    // Negative scales become silence; there is no upper limit at this point.
    p->volumeScale = std::max(volumeScale, 0.0f);
    p->oneShot = true;
    p->serial = system_->NextSerial();
    oneShots_.push_back(std::move(p));
}

bool AudioSource::isPlaying() const {
    return !paused_ && (main_ || !oneShots_.empty());
}

float AudioSource::time() const {
    return main_ ? main_->time : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!main_)
        return;
    // Stops 0.1 ms short of the end, so the position stays inside the clip: SetTime(5) on a 2 s
    // clip gives 1.9999. The inner max keeps the upper bound from going below 0 for an empty clip,
    // as std::clamp requires.
    main_->time = std::clamp(seconds, 0.0f, std::max(main_->clip->length() - 1e-4f, 0.0f));
    main_->seek = true;
}

AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume) {
    if (!clip)
        return nullptr;
    GameObject* go = GameObject::Create("One shot audio");
    go->transform()->SetPosition(position);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    s->SetSpatialBlend(1.0f);
    s->SetVolume(volume);
    // playOnAwake starts nothing while the component is being added, because the clip is set only
    // afterwards. This call starts it, with position, blend and volume already in place.
    s->Play();
    s->destroyWhenDone_ = true;
    return s;
}

void AudioSource::OnEnable() {
    system_ = &AudioSystem::Get();
    system_->AddSource(*this);
    // Forget the old position, or a move made while disabled would count as speed: 100 m within a
    // 1/60 s frame would be 6000 m/s for the Doppler shift.
    hasLastPosition_ = false;
    velocity_ = Vector3::zero();
    // Applies on each enable, not just the first. Testing the clip here avoids the error line Play
    // would log.
    if (playOnAwake_ && clip_)
        Play();
}

void AudioSource::OnDisable() {
    // Must run while system_ is still set, or the voices would not be released.
    Stop();
    if (system_)
        system_->RemoveSource(*this);
    system_ = nullptr;
}

ENGINE_REGISTER_COMPONENT(AudioSource)

}  // namespace engine
