/*
 * Drives a car's engine, turbo, boost and wind sources from the car's state and plays short clips
 * on its events. Start looks up the car, subscribes to it and passes AddUpdate an update method
 * for each source that is usable. BuildEngineLayers has to run before UpdateEngine, since it fills
 * the layer list and volume bands read there. The short clips share OtherEffectsSource, and
 * OnDestroy drops the subscriptions.
 */
#include "src/effects/CarSFX.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "src/effects/VehicleSoundRules.h"
#include "src/vehicles/CarController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CarSFX)

namespace {
bool Active(const engine::AudioSource* s) {
    return s && s->gameObject()->activeInHierarchy();
}
}  // namespace

void CarSFX::Start() {
    VehicleSFX::Start();
    car_ = dynamic_cast<CarController*>(Vehicle());
    CarController* car = car_.get();
    if (!car) {
        engine::Log::Error("[{0}] CarSFX without CarController in parent", gameObject()->name());
        SetEnabled(false);
        return;
    }
    if (engine::AudioSource* boost = BoostSource.get()) {
        // The choice is made once: enabling the boost in the car after Start adds no update, while
        // disabling it is noticed by the check in UpdateBoost.
        if (car->Engine.EnableBoost && Active(boost))
            AddUpdate(&CarSFX::UpdateBoost);
        else
            boost->Stop();
    }
    if (engine::AudioSource* turbo = TurboSource.get()) {
        if (car->Engine.EnableTurbo && Active(turbo))
            AddUpdate(&CarSFX::UpdateTurbo);
        else
            turbo->Stop();
    }
    car->BackFireAction.Subscribe([this] { OnBackFire(); }, this);
    car->OnStartEngineAction.Subscribe([this](float delay) { StartEngine(delay); }, this);
    car->OnStopEngineAction.Subscribe([this] { StopEngine(); }, this);
    if (Active(EngineSourceRef.get())) {
        BuildEngineLayers();
        AddUpdate(&CarSFX::UpdateEngine);
    }
    if (Active(SpeedWindSource.get()))
        AddUpdate(&CarSFX::UpdateWindEffect);
}

// Gives each engine clip that is set a source of its own, low to high. Needs a non-null
// EngineSourceRef, which Start checks. With only a medium clip there is one layer; with no clips
// the list stays empty and the reference remains the one source.
void CarSFX::BuildEngineLayers() {
    engine::AudioSource* reference = EngineSourceRef.get();
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    for (const auto* c : {&LowEngineClip, &MediumEngineClip, &HighEngineClip})
        if (*c)
            clips.push_back(*c);
    engineSourcesRanges_ = VehicleSoundRules::LayerBands(static_cast<int>(clips.size()));
    bool referenceUsed = false;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        engine::AudioSource* source = nullptr;
        // The reference becomes the layer whose clip it already holds; the others are copies of
        // it. The flag lets it serve once: if two slots hold that clip, the second gets a copy.
        if (clips[i] == reference->clip() && !referenceUsed) {
            source = reference;
            referenceUsed = true;
            reference->transform()->SetAsLastSibling();
        } else {
            source = engine::Instantiate(reference, reference->transform()->parent());
            if (!source)
                continue;
            source->SetClip(clips[i]);
            source->Play();
        }
        source->gameObject()->SetName(fmt::format("Engine source ({0})", i));
        engineSources_.push_back(source);
    }
    // Destroyed only after the loop, because until then it is the template for the copies. Left in
    // place it would be a source that no layer controls.
    if (!clips.empty() && !referenceUsed) {
        engine::Destroy(reference);
        EngineSourceRef = nullptr;
    }
    CarController* car = car_.get();
    // With the engine off at the start the pitch begins at 0, so UpdateEngine moves on from there
    // and not from the pitch set on the template.
    if (!car->EngineIsOn) {
        if (engineSources_.empty()) {
            if (engine::AudioSource* r = EngineSourceRef.get())
                r->SetPitch(0.0f);
        }
        for (const auto& s : engineSources_)
            if (s)
                s->SetPitch(0.0f);
    }
}

void CarSFX::OnDestroy() {
    if (CarController* car = car_.get()) {
        car->BackFireAction.UnsubscribeOwner(this);
        car->OnStartEngineAction.UnsubscribeOwner(this);
        car->OnStopEngineAction.UnsubscribeOwner(this);
    }
    VehicleSFX::OnDestroy();
}

// With the engine on, the pitch follows the rpm directly and all layers share it; with it off, the
// pitch glides towards its target in limited steps.
void CarSFX::UpdateEngine() {
    CarController* car = car_.get();
    if (!car)
        return;
    const float t = VehicleSoundRules::RpmFactor(car->EngineRPM, car->MinRPM(), car->MaxRPM());
    const float pitch = VehicleSoundRules::EnginePitch(MinEnginePitch, MaxEnginePitch, t);
    const std::size_t layers = engineSources_.size();
    engine::AudioSource* reference = layers == 0 ? EngineSourceRef.get() : nullptr;
    if (car->EngineIsOn) {
        if (layers == 0) {
            if (Active(reference))
                reference->SetPitch(pitch);
            return;
        }
        if (layers == 1) {
            // A single recording follows the rpm the way the lone reference source does.
            if (engine::AudioSource* s = engineSources_[0].get()) {
                s->SetPitch(pitch);
                if (!s->isPlaying())
                    s->Play();
            }
            return;
        }
        for (std::size_t i = 0; i < layers; ++i) {
            engine::AudioSource* s = engineSources_[i].get();
            if (!s)
                continue;
            s->SetPitch(pitch);
            const float volume = VehicleSoundRules::LayerVolume(static_cast<int>(i), t, engineSourcesRanges_);
            s->SetVolume(volume);
            if (VehicleSoundRules::IsSilent(volume)) {
                if (s->isPlaying())
                    s->Stop();
            } else if (!s->isPlaying()) {
                s->Play();
            }
        }
        return;
    }
    // Off: the sound winds down with the revolutions left.
    const float target = VehicleSoundRules::StoppedPitch(MinEnginePitch, car->EngineRPM, car->MinRPM());
    // Serves as the largest pitch change per frame, so the pitch moves by at most 1 per second:
    // going from 1.2 to 0 takes about 60 frames of 0.02 s.
    const float step = engine::Time::deltaTime();
    if (layers == 0) {
        if (reference)
            reference->SetPitch(engine::Mathf::MoveTowards(reference->pitch(), target, step));
        return;
    }
    for (std::size_t i = 0; i < layers; ++i) {
        engine::AudioSource* s = engineSources_[i].get();
        if (!s)
            continue;
        // The lowest layer alone carries the wind-down; the higher ones stop at once, and the
        // engine-on branch restarts them when they are audible.
        if (i == 0) {
            s->SetPitch(engine::Mathf::MoveTowards(s->pitch(), target, step));
        } else {
            s->SetPitch(target);
            s->Stop();
        }
    }
}

void CarSFX::UpdateTurbo() {
    CarController* car = car_.get();
    engine::AudioSource* turbo = TurboSource.get();
    if (!car || !car->Engine.EnableTurbo || !Active(turbo))
        return;
    // Clamped so that the whine stays in its set range: a share of 0.5 gives volume 0.25 and pitch
    // 1.0 with the default fields.
    const float turboShare = std::clamp(car->CurrentTurbo, 0.0f, 1.0f);
    turbo->SetVolume(turboShare * MaxTurboVolume);
    turbo->SetPitch(MinTurboPith + turboShare * (MaxTurboPith - MinTurboPith));
    const float now = RealTime();
    // The blow-off needs turbo pressure plus a lifted throttle or a gear change. These can hold
    // for many frames, so the time limit keeps the clip from starting again in each. With the
    // default scale, CurrentTurbo 0.6 plays it at 0.3.
    if (car->CurrentTurbo > 0.2f && (car->CurrentAcceleration < 0.2f || car->InChangeGear()) &&
        now - lastBlowOffTime_ > MinTimeBetweenBlowOffSounds) {
        if (engine::AudioSource* s = OtherEffectsSource.get())
            s->PlayOneShot(TurboBlowOffClip, MaxBlowOffVolume * car->CurrentTurbo);
        lastBlowOffTime_ = now;
    }
}

void CarSFX::UpdateBoost() {
    CarController* car = car_.get();
    engine::AudioSource* boost = BoostSource.get();
    if (!car || !car->Engine.EnableBoost || !Active(boost))
        return;
    if (car->InBoost && !boost->isPlaying())
        boost->Play();
    else if (!car->InBoost && boost->isPlaying())
        boost->Stop();
}

void CarSFX::UpdateWindEffect() {
    CarController* car = car_.get();
    engine::AudioSource* wind = SpeedWindSource.get();
    if (!car || !wind)
        return;
    if (!car->IsPlayerVehicle) {
        if (wind->isPlaying())
            wind->Stop();
        return;
    }
    const float a = VehicleSoundRules::WindFactor(car->CurrentSpeed, WindSoundStartSpeed, WindSoundMaxSpeed);
    if (a > 0.0f && !wind->isPlaying())
        wind->Play();
    wind->SetVolume(a);
    // With the default fields, a = 0.5 gives 0.4 + 0.5 × 1.1 = 0.95.
    wind->SetPitch(WindSoundStartPitch + a * (WindSoundMaxPitch - WindSoundStartPitch));
}

// The delay is ignored: the clip starts at once, however long the engine takes.
void CarSFX::StartEngine(float startDellay) {
    (void)startDellay;
    if (StartEngineClip)
        if (engine::AudioSource* s = OtherEffectsSource.get())
            s->PlayOneShot(StartEngineClip);
}

void CarSFX::StopEngine() {
    if (StopEngineClip)
        if (engine::AudioSource* s = OtherEffectsSource.get())
            s->PlayOneShot(StopEngineClip);
}

void CarSFX::OnBackFire() {
    // The index drawn below needs at least one clip.
    if (BackFireClips.empty())
        return;
    const int i = engine::Random::Range(0, static_cast<int>(BackFireClips.size()));
    if (engine::AudioSource* s = OtherEffectsSource.get())
        s->PlayOneShot(BackFireClips[static_cast<std::size_t>(i)]);
}

}  // namespace curbside
