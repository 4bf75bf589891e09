#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {

// Natural roll-off: full volume inside minDistance, then minDistance / distance, held at its
// maxDistance value beyond that so far sounds fade no further. Linear: down to silence at maxDistance.
float DistanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloffMode mode) {
    if (distance <= minDistance)
        return 1.0f;
    if (mode == AudioRolloffMode::Linear)
        return maxDistance > minDistance ? std::clamp((maxDistance - distance) / (maxDistance - minDistance), 0.0f, 1.0f)
                                         : 0.0f;
    const float d = std::min(distance, std::max(maxDistance, minDistance));
    return d > 0.0f ? minDistance / d : 1.0f;
}

constexpr float kStillPitch = 1e-3f;

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend, AudioConfig config)
    : backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()), config_(config) {
    voiceOwners_.assign(static_cast<std::size_t>(backend_->voiceCount()), nullptr);
    AudioClip::RegisterAssetLoader();
}

AudioSystem::~AudioSystem() {
    for (AudioSource* s : sources_) {
        if (s->main_)
            s->main_->voice = -1;
        for (auto& p : s->oneShots_) p->voice = -1;
        s->system_ = nullptr;
    }
    for (std::size_t v = 0; v < voiceOwners_.size(); ++v)
        if (voiceOwners_[v])
            backend_->StopVoice(static_cast<int>(v));
    for (auto& [clip, entry] : buffers_) backend_->DestroyBuffer(entry.id);
}

std::unique_ptr<AudioBackend> AudioSystem::CreateBackend(bool headless, int voices, const char* deviceName) {
    if (!headless) {
        if (auto al = OpenALBackend::Open(voices, deviceName))
            return al;
        Log::Info("No audio output device: sounds are tracked but not heard (null audio backend)");
    }
    return std::make_unique<NullAudioBackend>(voices);
}

AudioSystem& AudioSystem::Install(Engine& engine, AudioConfig config) {
    if (auto* existing = engine.GetSubsystem<AudioSystem>())
        return *existing;
    return engine.AddSubsystem<AudioSystem>(CreateBackend(engine.headless()), config);
}

AudioSystem* AudioSystem::Find() {
    if (!Engine::HasCurrent())
        return nullptr;
    return Engine::Current().GetSubsystem<AudioSystem>();
}

AudioSystem& AudioSystem::Get() {
    Engine& engine = Engine::Current();
    if (auto* s = engine.GetSubsystem<AudioSystem>())
        return *s;
    return engine.AddSubsystem<AudioSystem>(std::make_unique<NullAudioBackend>());
}

int AudioSystem::maxVoices() const {
    return std::clamp(config_.maxVoices, 1, backend_->voiceCount());
}

void AudioSystem::SetListenerVolume(float v) {
    listenerVolume_ = std::clamp(v, 0.0f, 1.0f);
}

float AudioSystem::groupGain(AudioMixerGroup group) const {
    const int i = static_cast<int>(group);
    return i >= 0 && i < kAudioMixerGroupCount ? groupGains_[static_cast<std::size_t>(i)] : 1.0f;
}

void AudioSystem::SetGroupGain(AudioMixerGroup group, float gain) {
    const int i = static_cast<int>(group);
    if (i >= 0 && i < kAudioMixerGroupCount)
        groupGains_[static_cast<std::size_t>(i)] = std::clamp(std::isfinite(gain) ? gain : 1.0f, 0.0f, 1.0f);
}

float AudioSystem::MixerGain(AudioMixerGroup group) const {
    const float master = groupGain(AudioMixerGroup::Master);
    return group == AudioMixerGroup::Master ? master : master * groupGain(group);
}

int AudioSystem::playbackCount() const {
    int n = 0;
    for (const AudioSource* s : sources_) n += (s->main_ ? 1 : 0) + static_cast<int>(s->oneShots_.size());
    return n;
}

int AudioSystem::realVoiceCount() const {
    return static_cast<int>(
        std::count_if(voiceOwners_.begin(), voiceOwners_.end(), [](auto* p) { return p; }));
}

void AudioSystem::AddSource(AudioSource& s) {
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end())
        sources_.push_back(&s);
}

void AudioSystem::RemoveSource(AudioSource& s) {
    if (s.main_)
        ReleaseVoice(*s.main_);
    for (auto& p : s.oneShots_) ReleaseVoice(*p);
    std::erase(sources_, &s);
}

void AudioSystem::AddListener(AudioListener& l) {
    std::erase(listeners_, &l);
    listeners_.push_back(&l);
}

void AudioSystem::RemoveListener(AudioListener& l) {
    std::erase(listeners_, &l);
    if (lastListener_ == &l)
        lastListener_ = nullptr;
}

void AudioSystem::HoldVoice(AudioPlayback& p) {
    if (p.voice < 0)
        return;
    if (!p.seek && !p.fresh)
        p.time = backend_->VoiceTime(p.voice);
    ReleaseVoice(p);
}

void AudioSystem::ReleaseVoice(AudioPlayback& p) {
    if (p.voice < 0)
        return;
    backend_->StopVoice(p.voice);
    voiceOwners_[static_cast<std::size_t>(p.voice)] = nullptr;
    p.voice = -1;
}

void AudioSystem::OnEndFrame() {
    const float dt = Time::unscaledDeltaTime();
    const float gameDt = Time::deltaTime();
    backend_->Advance(dt);
    const bool gamePaused = Time::timeScale() <= 0.0f || listenerPause_;
    UpdateListener(gameDt);

    candidates_.clear();
    for (AudioSource* s : sources_) {
        const Vector3 pos = s->transform()->position();
        // No game time passing (a paused game) means no movement, so no Doppler for sounds that play on.
        s->velocity_ =
            s->hasLastPosition_ && gameDt > 0.0f ? (pos - s->lastPosition_) / gameDt : Vector3::zero();
        s->lastPosition_ = pos;
        s->hasLastPosition_ = true;

        const bool paused = s->paused_ || (gamePaused && !s->ignoreListenerPause_);
        if (s->main_) {
            Progress(*s, *s->main_, paused, dt);
            if (s->main_->finished) {
                ReleaseVoice(*s->main_);
                s->main_.reset();
            }
        }
        for (auto& p : s->oneShots_) Progress(*s, *p, paused, dt);
        std::erase_if(s->oneShots_, [this](auto& p) {
            if (p->finished)
                ReleaseVoice(*p);
            return p->finished;
        });

        if (s->destroyWhenDone_ && !s->main_ && s->oneShots_.empty()) {
            s->destroyWhenDone_ = false;
            Destroy(s->gameObject());
            continue;
        }
        auto consider = [&](AudioPlayback& p) {
            p.paused = paused;
            Spatialize(*s, p);
            // A sound held at pitch 0 does not move on, so it is silent (a parked car's engine).
            const bool still = p.params.pitch <= kStillPitch;
            candidates_.push_back({s, &p, paused || still ? 0.0f : p.params.gain});
        };
        if (s->main_)
            consider(*s->main_);
        for (auto& p : s->oneShots_) consider(*p);
    }
    AssignVoices();
    // One-shots that lost out on a voice were dropped; drop them from their sources too.
    for (AudioSource* s : sources_) std::erase_if(s->oneShots_, [](auto& p) { return p->finished; });
    SweepBuffers();
}

void AudioSystem::UpdateListener(float gameDt) {
    const AudioListener* l = activeListener();
    if (!l) {
        listenerPosition_ = Vector3::zero();
        listenerRotation_ = Quaternion::identity();
        listenerVelocity_ = Vector3::zero();
        lastListener_ = nullptr;
        return;
    }
    const Vector3 pos = l->transform()->position();
    // A listener that just took over (another car) has no speed yet: its jump is not movement.
    listenerVelocity_ =
        l == lastListener_ && gameDt > 0.0f ? (pos - listenerPosition_) / gameDt : Vector3::zero();
    listenerPosition_ = pos;
    listenerRotation_ = l->transform()->rotation();
    lastListener_ = l;
}

void AudioSystem::Progress(AudioSource& s, AudioPlayback& p, bool paused, float dt) {
    if (p.fresh) {
        p.fresh = false;
        return;
    }
    const bool loop = !p.oneShot && s.loop_;
    if (p.seek) {
        // The new position stands this frame: a real voice restarts there, a virtual one moves on
        // from there next frame.
        if (p.voice < 0)
            p.seek = false;
        return;
    }
    if (p.voice >= 0) {
        if (backend_->VoiceStopped(p.voice))
            p.finished = true;
        else
            p.time = backend_->VoiceTime(p.voice);
        return;
    }
    if (paused)
        return;
    if (!AudioPlayback::AdvanceTime(*p.clip, p.time, dt * p.params.pitch, loop))
        p.finished = true;
}

void AudioSystem::Spatialize(const AudioSource& s, AudioPlayback& p) const {
    VoiceParams& out = p.params;
    out.loop = !p.oneShot && s.loop_;
    const float volume =
        std::clamp(s.volume_, 0.0f, 1.0f) * p.volumeScale * listenerVolume_ * MixerGain(s.mixerGroup_);
    const float blend = std::clamp(s.spatialBlend_, 0.0f, 1.0f);
    float pitch = std::clamp(s.pitch_, 0.0f, 3.0f);
    const float gain = s.mute_ ? 0.0f : volume;
    if (blend <= 0.0f) {
        out.gain = std::min(gain, 1.0f);
        out.direction = Vector3::zero();
        out.pitch = pitch;
        return;
    }

    const Vector3 sourcePos = s.transform()->position();
    const Vector3 toSource = sourcePos - listenerPosition_;
    const float distance = toSource.magnitude();
    const float attenuation = DistanceAttenuation(distance, std::max(s.minDistance_, 0.0f), s.maxDistance_, s.rolloffMode_);
    out.gain = std::min(gain * Mathf::Lerp(1.0f, attenuation, blend), 1.0f);

    // Direction in the listener's frame, pulled toward straight ahead (the middle) as the blend goes 2D.
    Vector3 dir = Vector3::forward();
    if (distance > 1e-4f) {
        const Vector3 local = Quaternion::Inverse(listenerRotation_) * (toSource / distance);
        const Vector3 mixed = Vector3::forward() * (1.0f - blend) + local * blend;
        if (mixed.sqrMagnitude() > 1e-8f)
            dir = mixed.normalized();
    }
    out.direction = dir;

    // Doppler: f' = f (c − v_listener) / (c − v_source), both speeds along the line from the source to the
    // listener, capped at half the speed of sound so a teleport cannot send the pitch to extremes.
    const float level = std::clamp(s.dopplerLevel_, 0.0f, 5.0f) * blend;
    if (level > 0.0f && distance > 1e-4f) {
        const float c = config_.speedOfSound;
        const Vector3 u = toSource / -distance;  // source → listener
        const float vs = std::clamp(Vector3::Dot(s.velocity_, u) * level, -0.5f * c, 0.5f * c);
        const float vl = std::clamp(Vector3::Dot(listenerVelocity_, u) * level, -0.5f * c, 0.5f * c);
        pitch *= (c - vl) / (c - vs);
    }
    out.pitch = pitch;
}

void AudioSystem::AssignVoices() {
    const std::size_t limit = static_cast<std::size_t>(maxVoices());
    // Loudest first; among equals the newest first, so the oldest yields.
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        if (a.loudness != b.loudness)
            return a.loudness > b.loudness;
        return a.playback->serial > b.playback->serial;
    });
    std::size_t granted = 0;
    for (Candidate& c : candidates_) {
        AudioPlayback& p = *c.playback;
        const bool wants = c.loudness > 0.0f && granted < limit;
        if (wants) {
            ++granted;
            continue;
        }
        // Silent, paused or crowded out. A loop or clip carries on virtually; a one-shot that loses
        // its voice to louder sounds is dropped.
        const bool crowdedOut = c.loudness > 0.0f;
        ReleaseVoice(p);
        if (crowdedOut && p.oneShot)
            p.finished = true;
    }
    // Voices are free now for every winner that has none yet.
    std::size_t nextFree = 0;
    for (std::size_t i = 0; i < granted; ++i) {
        AudioPlayback& p = *candidates_[i].playback;
        if (p.voice >= 0) {
            if (p.seek) {
                AudioBackend::BufferId b = BufferFor(p.clip);
                backend_->StartVoice(p.voice, b, p.params, p.time);
            } else {
                backend_->UpdateVoice(p.voice, p.params);
            }
            p.seek = false;
            continue;
        }
        while (nextFree < voiceOwners_.size() && voiceOwners_[nextFree]) ++nextFree;
        if (nextFree >= voiceOwners_.size())
            break;
        AudioBackend::BufferId b = BufferFor(p.clip);
        if (b == AudioBackend::kNoBuffer) {
            if (!reportedBufferFailure_) {
                reportedBufferFailure_ = true;
                Log::Error("Audio clip \"{}\" could not be handed to the sound device", p.clip->name());
            }
            p.finished = true;
            continue;
        }
        p.voice = static_cast<int>(nextFree);
        voiceOwners_[nextFree] = &p;
        backend_->StartVoice(p.voice, b, p.params, p.time);
        p.seek = false;
    }
    // A main clip that finished this way (no buffer) is cleared on its next frame.
    for (Candidate& c : candidates_)
        if (c.playback->finished && !c.playback->oneShot && c.source->main_.get() == c.playback) {
            ReleaseVoice(*c.playback);
            c.source->main_.reset();
        }
}

AudioBackend::BufferId AudioSystem::BufferFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) {
        if (it->second.clip.lock() == clip)
            return it->second.id;
        // A clip that died and whose address was reused by a new clip.
        backend_->DestroyBuffer(it->second.id);
        buffers_.erase(it);
    }
    AudioBackend::BufferId id = backend_->CreateBuffer(*clip);
    if (id != AudioBackend::kNoBuffer)
        buffers_[clip.get()] = BufferEntry{clip, id};
    return id;
}

void AudioSystem::SweepBuffers() {
    // Clips in use are held by their playbacks, so an expired entry has no voice playing it. While
    // no clip was freed since the last sweep there is none.
    const std::uint64_t released = AudioClip::releaseCount();
    if (released == sweptReleases_)
        return;
    sweptReleases_ = released;
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            backend_->DestroyBuffer(it->second.id);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
