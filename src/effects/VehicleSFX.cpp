/*
 * Turns the vehicle's wheel state and contact events into sound. Start finds the vehicle and
 * registers handlers for the sources that are active; Update runs those, while FixedUpdate looks
 * for suspension knocks. For the lasting sounds, contacts and wheels only record what is wanted,
 * and the per-frame handlers then set volume and pitch and stop what has faded. Sources for
 * further grounds and scrape clips are added on first need and kept in wheelSounds_ and
 * frictionSounds_ for reuse. Most of the work reads vehicle_ directly and does nothing until
 * FindVehicle has filled it.
 */
#include "src/effects/VehicleSFX.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "src/effects/VehicleSoundRules.h"
#include "src/vehicles/VehicleController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(VehicleSFX)

namespace {
// A source on an inactive object counts as absent, so Start leaves its feature out.
bool Active(const engine::AudioSource* s) {
    return s && s->gameObject()->activeInHierarchy();
}
}  // namespace

float VehicleSFX::GameTime() {
    return engine::Time::time();
}

float VehicleSFX::RealTime() {
    return engine::Time::unscaledTime();
}

// Caches the first hit and searches again after a miss, which lets the listener methods work even
// before Start has run.
VehicleController* VehicleSFX::FindVehicle() {
    if (!vehicle_)
        vehicle_ = GetComponentInParent<VehicleController>();
    return vehicle_.get();
}

// The new source sits on the reference's own object and so sounds from the same place. Clip,
// volume and pitch are not copied; the caller or the per-frame handlers set them.
engine::AudioSource* VehicleSFX::AddSourceLike(engine::AudioSource& reference) {
    auto* s = reference.gameObject()->AddComponent<engine::AudioSource>();
    // Heard like the designer's source: same 2D/3D blend and distances, and looping like it.
    s->SetPlayOnAwake(reference.playOnAwake());
    s->SetSpatialBlend(reference.spatialBlend());
    s->SetLoop(reference.loop());
    s->SetMinDistance(reference.minDistance());
    s->SetMaxDistance(reference.maxDistance());
    s->SetRolloffMode(reference.rolloffMode());
    s->SetDopplerLevel(reference.dopplerLevel());
    return s;
}

void VehicleSFX::Start() {
    VehicleController* vehicle = FindVehicle();
    if (!vehicle) {
        engine::Log::Error("[{0}] VehicleSFX without VehicleController in parent", gameObject()->name());
        SetEnabled(false);
        return;
    }
    if (Active(OtherEffectsSource.get())) {
        // The lambda holds a bare `this`, so the subscription must not outlive this component.
        // Passing `this` as owner lets OnDestroy remove it, and the flag records that there is
        // something to remove.
        vehicle->CollisionAction.Subscribe(
            [this](VehicleController* v, const engine::Collision& c) { PlayCollisionSound(v, c); }, this);
        subscribedCollisions_ = true;
    }
    if (engine::AudioSource* wheels = WheelsEffectSourceRef.get(); Active(wheels)) {
        // Starts from silence, so UpdateWheels brings the volume up from zero.
        wheels->SetVolume(0.0f);
        if (wheels->clip()) {
            // The template source serves the first ground whose idle clip it already carries. If
            // none matches, the table stays empty and BindGround gives each ground a source when a
            // wheel first touches it.
            for (GroundSound& g : GroundSounds) {
                if (g.IdleGroundClip == wheels->clip()) {
                    g.Source = wheels;
                    wheelSounds_.push_back({g.GroundType, &g});
                    break;
                }
            }
        } else {
            wheels->Stop();
        }
        AddUpdate(&VehicleSFX::UpdateWheels);
    }
    if (engine::AudioSource* friction = FrictionEffectSourceRef.get(); Active(friction)) {
        // Files the template under its own clip, so a scrape that picks this clip reuses it
        // instead of adding a source. It stays stopped until a contact starts it.
        frictionSounds_.push_back({friction->clip(), FrictionSoundData{friction, GameTime()}});
        friction->Stop();
        AddUpdate(&VehicleSFX::UpdateFrictions);
        vehicle->CollisionStayAction.Subscribe(
            [this](VehicleController* v, const engine::Collision& c) { PlayCollisionStayAction(v, c); }, this);
        subscribedStay_ = true;
    }
}

void VehicleSFX::Update() {
    if (!UpdateAction.empty())
        UpdateAction.Invoke();
}

void VehicleSFX::FixedUpdate() {
    PlaySuspensionKnock();
}

void VehicleSFX::OnDestroy() {
    StopAllSources();
    if (VehicleController* v = vehicle_.get()) {
        if (subscribedCollisions_)
            v->CollisionAction.UnsubscribeOwner(this);
        if (subscribedStay_)
            v->CollisionStayAction.UnsubscribeOwner(this);
    }
    UpdateAction.Clear();
}

// Covers the ground and scrape sources only; one-shots on OtherEffectsSource are not stopped here.
void VehicleSFX::StopAllSources() {
    for (const WheelSoundEntry& e : wheelSounds_)
        if (engine::AudioSource* s = e.sound->Source.get())
            s->Stop();
    for (FrictionEntry& e : frictionSounds_)
        if (engine::AudioSource* s = e.data.Source.get())
            s->Stop();
}

void VehicleSFX::PlaySuspensionKnock() {
    // Suspension movement in the first half second after loading makes no knock.
    if (engine::Time::timeSinceLevelLoad() < 0.5f)
        return;
    if (!LowSuspensionClip && !MediumSuspensionClip && !HighSuspensionClip)
        return;
    VehicleController* vehicle = vehicle_.get();
    if (!vehicle)
        return;
    // One knock per step at most, taken from the live wheel with the largest SuspensionPosDiff.
    // The comparison is signed, so a negative value never beats a positive one, and on a tie the
    // earlier wheel stays.
    Wheel* hardest = nullptr;
    for (const auto& ref : vehicle->Wheels) {
        Wheel* w = ref.get();
        if (w && !w->IsDead() && (!hardest || w->SuspensionPosDiff > hardest->SuspensionPosDiff))
            hardest = w;
    }
    if (!hardest)
        return;
    const engine::WheelCollider* collider = hardest->WheelCollider();
    // Scales the relative movement by the suspension travel: 0.15 on a travel of 0.2 m gives 0.15
    // * 0.2 * 10 = 0.3. Without a collider the measure is 0.
    const float measure = hardest->SuspensionPosDiff * (collider ? collider->suspensionDistance() : 0.0f) * 10.0f;
    using Knock = VehicleSoundRules::Knock;
    const Knock level = VehicleSoundRules::KnockFor(measure, LowSuspensionForce, LowSuspensionClip != nullptr,
                                                    MediumSuspensionForce, MediumSuspensionClip != nullptr,
                                                    HighSuspensionForce, HighSuspensionClip != nullptr);
    if (level == Knock::None)
        return;
    const std::shared_ptr<engine::AudioClip>& clip = level == Knock::High     ? HighSuspensionClip
                                                     : level == Knock::Medium ? MediumSuspensionClip
                                                                              : LowSuspensionClip;
    const float now = engine::Time::timeSinceLevelLoad();
    // The timer belongs to the clip, not the level, so two levels that share a clip also share the
    // waiting time.
    auto last = std::find_if(lastPlaySoundTime_.begin(), lastPlaySoundTime_.end(),
                             [&](const KnockTime& k) { return k.clip == clip.get(); });
    // Too soon after the same knock: dropped, not traded for a softer one.
    if (last != lastPlaySoundTime_.end() && now - last->time <= MinTimeBetweenSuspensionSounds)
        return;
    // The 0.4 offset keeps weak knocks audible: a measure of 0.3 plays at 0.7, and from 0.6 up the
    // volume is full.
    if (engine::AudioSource* s = OtherEffectsSource.get())
        s->PlayOneShot(clip, std::clamp(measure + 0.4f, 0.0f, 1.0f));
    if (last != lastPlaySoundTime_.end())
        last->time = now;
    else
        lastPlaySoundTime_.push_back({clip.get(), now});
}

// Called by UpdateWheels when a ground type has no entry in wheelSounds_ yet. Gives null if there
// are no ground sounds or no template source, and the wheel then adds nothing this frame.
GroundSound* VehicleSFX::BindGround(GroundType type) {
    if (GroundSounds.empty())
        return nullptr;  // nothing to play for an unknown ground
    engine::AudioSource* reference = WheelsEffectSourceRef.get();
    if (!reference)
        return nullptr;
    auto match = std::find_if(GroundSounds.begin(), GroundSounds.end(),
                              [&](const GroundSound& g) { return g.GroundType == type; });
    // A type without its own sound borrows the first one. The entry is still filed under the
    // requested type, so the next lookup finds it and no further source is added.
    GroundSound* sound = match != GroundSounds.end() ? &*match : &GroundSounds.front();
    engine::AudioSource* source = AddSourceLike(*reference);
    source->Stop();
    source->SetVolume(0.0f);
    sound->Source = source;
    wheelSounds_.push_back({type, sound});
    return sound;
}

const GroundSound* VehicleSFX::WheelSound(GroundType type) const {
    for (const WheelSoundEntry& e : wheelSounds_)
        if (e.type == type)
            return e.sound;
    return nullptr;
}

// Works in two passes: the wheels first add their count and slip to the sound of their ground,
// then each sound in use turns those sums into clip, volume and pitch.
void VehicleSFX::UpdateWheels() {
    VehicleController* vehicle = vehicle_.get();
    if (!vehicle)
        return;
    for (const auto& ref : vehicle->Wheels) {
        Wheel* w = ref.get();
        if (!w || w->IsDead())
            continue;
        const GroundConfigPtr& config = w->CurrentGroundConfig();
        // A wheel with no ground config counts as standing on Default.
        const GroundType type = config ? config->GroundType : GroundType::Default;
        GroundSound* sound = nullptr;
        for (const WheelSoundEntry& e : wheelSounds_)
            if (e.type == type) {
                sound = e.sound;
                break;
            }
        if (!sound)
            sound = BindGround(type);
        if (!sound)
            continue;
        sound->WheelsCount += 1;
        // Takes the maximum, not the average, so a single skidding wheel is heard: slips of 0.1
        // and 0.8 give 0.8.
        sound->Slip = std::max(sound->Slip, w->SlipNormalized);
    }
    const float speedFactor = VehicleSoundRules::SpeedFactor(vehicle->CurrentSpeed);
    const float dt = engine::Time::deltaTime();
    for (const WheelSoundEntry& e : wheelSounds_) {
        GroundSound& g = *e.sound;
        engine::AudioSource* source = g.Source.get();
        bool skid = false;
        // `skid` is filled in by this call and decides which of the two clips is used below, so
        // the call has to come first.
        float target = VehicleSoundRules::GroundTargetVolume(g.Slip, speedFactor, g.WheelsCount, skid);
        const std::shared_ptr<engine::AudioClip>& clip = skid ? g.SlipGroundClip : g.IdleGroundClip;
        // Cleared before the source check, so the `continue` below cannot carry this frame's sums
        // into the next one.
        g.Slip = 0.0f;
        g.WheelsCount = 0;
        if (!source)
            continue;
        if (clip && clip != source->clip())
            source->SetClip(clip);
        // With no clip for this state the source keeps its old one and fades out instead of being
        // cut off.
        if (!clip)
            target = 0.0f;
        const float volume = VehicleSoundRules::SmoothVolume(source->volume(), target, dt);
        source->SetVolume(volume);
        // Pitch follows the smoothed volume rather than the target, so it does not jump when the
        // target does.
        source->SetPitch(VehicleSoundRules::GroundPitch(volume));
        // A silent source is stopped rather than left running at zero, and starts again once its
        // volume rises.
        if (VehicleSoundRules::IsSilent(source->volume())) {
            if (source->isPlaying())
                source->Stop();
        } else if (!source->isPlaying()) {
            source->Play();
        }
    }
}

void VehicleSFX::PlayCollisionStayAction(VehicleController* vehicle, const engine::Collision& collision) {
    (void)vehicle;
    VehicleController* v = vehicle_.get();
    if (!v || v->CurrentSpeed < 1.0f)
        return;
    // Against another body, what counts is how fast the two move relative to each other: 25 is 5
    // m/s squared. Cars side by side at 20 and 17 m/s differ by 3, squared 9, and make no scrape.
    // Contacts without a rigidbody skip this test.
    if (engine::Rigidbody* other = collision.rigidbody()) {
        const engine::Rigidbody* own = v->RB.get();
        const engine::Vector3 mine = own ? own->velocity() : engine::Vector3::zero();
        if ((mine - other->velocity()).sqrMagnitude() <= 25.0f)
            return;
    }
    PlayFrictionSound(collision, collision.relativeVelocity().magnitude());
}

void VehicleSFX::PlayFrictionSound(const engine::Collision& collision, float magnitude) {
    VehicleController* v = vehicle_.get();
    if (!v || v->CurrentSpeed < 1.0f)
        return;
    const engine::GameObject* hit = collision.gameObject();
    // A contact without an object is treated as layer 0. The chosen clip is also the key for the
    // source lookup below.
    currentFrictionClip_ = GetClipForFriction(hit ? hit->layer() : 0, magnitude);
    if (!currentFrictionClip_)
        return;  // nothing to scrape with
    auto entry = std::find_if(frictionSounds_.begin(), frictionSounds_.end(),
                              [&](const FrictionEntry& e) { return e.clip == currentFrictionClip_; });
    if (entry == frictionSounds_.end()) {
        engine::AudioSource* reference = FrictionEffectSourceRef.get();
        if (!reference)
            return;
        engine::AudioSource* source = AddSourceLike(*reference);
        source->SetClip(currentFrictionClip_);
        frictionSounds_.push_back({currentFrictionClip_, FrictionSoundData{source, GameTime()}});
        // push_back may have moved the vector's storage, so the old iterator must not be used
        // again.
        entry = frictionSounds_.end() - 1;
    }
    engine::AudioSource* source = entry->data.Source.get();
    if (!source)
        return;
    // Only starts playback; UpdateFrictions sets the pitch and volume, which are still zero on a
    // source it stopped earlier.
    if (!source->isPlaying())
        source->Play();
    // Each contact renews the stamp, and this alone keeps the scrape alive in UpdateFrictions.
    entry->data.LastFrictionTime = GameTime();
}

engine::AudioSource* VehicleSFX::FrictionSource(const engine::AudioClip* clip) const {
    for (const FrictionEntry& e : frictionSounds_)
        if (e.clip.get() == clip)
            return e.data.Source.get();
    return nullptr;
}

void VehicleSFX::UpdateFrictions() {
    VehicleController* vehicle = vehicle_.get();
    if (!vehicle)
        return;
    const float speedFactor = VehicleSoundRules::SpeedFactor(vehicle->CurrentSpeed);
    const float pitch = VehicleSoundRules::FrictionPitch(speedFactor);
    const float now = GameTime();
    for (FrictionEntry& e : frictionSounds_) {
        engine::AudioSource* source = e.data.Source.get();
        if (!source || !source->isPlaying())
            continue;
        const float elapsed = now - e.data.LastFrictionTime;
        // With PlayFrictionTime at 0.5 and the last contact at 10.0 s, the scrape still sounds at
        // 10.3 s and is stopped at 10.6 s.
        if (elapsed > PlayFrictionTime) {
            source->SetPitch(0.0f);
            source->SetVolume(0.0f);
            source->Stop();
        } else {
            source->SetPitch(pitch);
            source->SetVolume(VehicleSoundRules::FrictionVolume(speedFactor, elapsed, PlayFrictionTime));
        }
    }
}

void VehicleSFX::PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision) {
    (void)vehicle;
    VehicleController* v = vehicle_.get();
    // Returns before the time stamp, so an impact on an unseen vehicle does not hold back the next
    // one.
    if (!v || !v->VehicleIsVisible())
        return;
    const float now = GameTime();
    if (now - lastCollisionTime_ < MinTimeBetweenCollisions)
        return;
    // Stamped before a clip is chosen, so an impact that finds no clip uses up the interval too.
    lastCollisionTime_ = now;
    float speed;
    // For a hit on another body the speed comes from both bodies' current velocities; for anything
    // else the contact's own relative velocity is used.
    if (const engine::Rigidbody* other = collision.rigidbody()) {
        const engine::Rigidbody* own = v->RB.get();
        speed = ((own ? own->velocity() : engine::Vector3::zero()) - other->velocity()).magnitude();
    } else {
        speed = collision.relativeVelocity().magnitude();
    }
    const engine::GameObject* hit = collision.gameObject();
    float divider = DefaultMagnitudeDivider;
    std::shared_ptr<engine::AudioClip> clip = GetClipForCollision(hit ? hit->layer() : 0, speed, divider);
    if (clip)
        if (engine::AudioSource* s = OtherEffectsSource.get())
            s->PlayOneShot(std::move(clip), VehicleSoundRules::ImpactVolume(speed, divider));
}

// Returns the clip and, through magnitudeDivider, the speed that ImpactVolume scales against. The
// divider is set on every path, whatever the caller passed in.
std::shared_ptr<engine::AudioClip> VehicleSFX::GetClipForCollision(int layer, float collisionMagnitude,
                                                                   float& magnitudeDivider) const {
    const int i = VehicleSoundRules::FindEvent(CollisionEvents, layer, collisionMagnitude);
    if (i < 0) {
        magnitudeDivider = DefaultMagnitudeDivider;
        return DefaultCollisionClip;
    }
    const ColissionEvent& e = CollisionEvents[static_cast<std::size_t>(i)];
    // A bounded event uses its upper limit, so one for 5 to 15 m/s gives 15. An infinite limit is
    // no use as a divider, so the default takes its place.
    magnitudeDivider = std::isinf(e.MaxMagnitudeCollision) && e.MaxMagnitudeCollision > 0.0f
                           ? DefaultMagnitudeDivider
                           : e.MaxMagnitudeCollision;
    return e.Clip;
}

std::shared_ptr<engine::AudioClip> VehicleSFX::GetClipForFriction(int layer, float collisionMagnitude) const {
    const int i = VehicleSoundRules::FindEvent(FrictionEvents, layer, collisionMagnitude);
    // The default clip stands in only when no event matches; a matching event with an empty clip
    // gives null, and PlayFrictionSound then stays quiet.
    return i < 0 ? DefaultFrictionClip : FrictionEvents[static_cast<std::size_t>(i)].Clip;
}

void VehicleSFX::PlayGlassShards(GlassShardsType shardsType, engine::Vector3 position) {
    const std::shared_ptr<engine::AudioClip>* clip = nullptr;
    // Points at the timer of the chosen kind, so a burst of one kind does not silence the others.
    float* last = nullptr;
    switch (shardsType) {
        case GlassShardsType::Easy:
            clip = &EasyShardsClip;
            last = &easyLastPlayTime_;
            break;
        case GlassShardsType::Medium:
            clip = &MediumShardsClip;
            last = &mediumLastPlayTime_;
            break;
        case GlassShardsType::Hard:
            clip = &HardShardsClip;
            last = &hardLastPlayTime_;
            break;
        case GlassShardsType::None:
            return;
    }
    // Uses the unscaled clock, so the 0.5 s gap does not stretch when game time is slowed.
    const float now = RealTime();
    if (!clip || now - *last <= 0.5f)
        return;
    if (*clip)
        engine::AudioSource::PlayClipAtPoint(*clip, position, 1.0f);
    *last = now;
}

void VehicleSFX::AddStudioListiner() {
    VehicleController* vehicle = FindVehicle();
    if (!vehicle)
        return;
    engine::GameObject* go = vehicle->gameObject();
    // A listener removed a moment ago stays until the end of the frame; binding the same car again
    // must not revive it, or the car would end the frame deaf.
    engine::AudioListener* listener = nullptr;
    for (engine::AudioListener* l : go->GetComponents<engine::AudioListener>())
        if (!l->IsMarkedForDestroy()) {
            listener = l;
            break;
        }
    if (!listener)
        listener = go->AddComponent<engine::AudioListener>();
    // Also covers a listener that was already on the vehicle but switched off.
    listener->SetEnabled(true);
}

void VehicleSFX::RemoveStudioListiner() {
    VehicleController* vehicle = FindVehicle();
    if (!vehicle)
        return;
    // Removes every listener on the vehicle's object, not just one added by AddStudioListiner.
    for (engine::AudioListener* listener : vehicle->gameObject()->GetComponents<engine::AudioListener>())
        engine::Destroy(listener);
}

}  // namespace curbside
