#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/AssetField.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collision.h"
#include "src/effects/ColissionEvent.h"
#include "src/effects/FrictionSoundData.h"
#include "src/effects/GlassShardsType.h"
#include "src/effects/GroundSound.h"

namespace curbside {

class VehicleController;

// Every sound of a vehicle that is not its engine: tyres rolling and skidding on each kind of ground,
// suspension knocks, impacts chosen by what was hit and how hard, scraping while the body slides along
// something, and breaking glass. It sits below the vehicle, reads only the vehicle's public state and
// events, and places the player's audio listener on the vehicle. CarSFX adds the engine.
//
// Per-frame work is a list of handlers on UpdateAction; start-up registers one per feature whose
// source is present, so a vehicle without, say, a friction source pays nothing for scraping.
class VehicleSFX : public engine::Behaviour {
public:
    // --- suspension knocks ---
    float LowSuspensionForce = 0.2f;  ///< knock measure for the low knock
    std::shared_ptr<engine::AudioClip> LowSuspensionClip;
    float MediumSuspensionForce = 0.4f;
    std::shared_ptr<engine::AudioClip> MediumSuspensionClip;
    float HighSuspensionForce = 0.6f;
    std::shared_ptr<engine::AudioClip> HighSuspensionClip;
    float MinTimeBetweenSuspensionSounds = 0.2f;  ///< s between two plays of the same knock
    // --- tyres ---
    engine::Ref<engine::AudioSource> WheelsEffectSourceRef;  ///< template and first source of ground sounds
    std::vector<GroundSound> GroundSounds;
    // --- impacts ---
    float MinTimeBetweenCollisions = 0.1f;  ///< s of game time between two impact sounds
    float DefaultMagnitudeDivider = 20.0f;  ///< m/s of full volume when no event gives one
    std::shared_ptr<engine::AudioClip> DefaultCollisionClip;
    std::vector<ColissionEvent> CollisionEvents;
    // --- scraping ---
    engine::Ref<engine::AudioSource> FrictionEffectSourceRef;  ///< template and first source of scrapes
    float PlayFrictionTime = 0.5f;  ///< s a scrape plays on after the last contact that fed it
    std::shared_ptr<engine::AudioClip> DefaultFrictionClip;
    std::vector<ColissionEvent> FrictionEvents;
    // --- glass ---
    std::shared_ptr<engine::AudioClip> EasyShardsClip;
    std::shared_ptr<engine::AudioClip> MediumShardsClip;
    std::shared_ptr<engine::AudioClip> HardShardsClip;
    // Knocks, impacts and the engine's one-shots play here.
    engine::Ref<engine::AudioSource> OtherEffectsSource;

    ENGINE_FIELDS(LowSuspensionForce, LowSuspensionClip, MediumSuspensionForce, MediumSuspensionClip,
                  HighSuspensionForce, HighSuspensionClip, MinTimeBetweenSuspensionSounds, WheelsEffectSourceRef,
                  GroundSounds, MinTimeBetweenCollisions, DefaultMagnitudeDivider, DefaultCollisionClip,
                  CollisionEvents, FrictionEffectSourceRef, PlayFrictionTime, DefaultFrictionClip, FrictionEvents,
                  EasyShardsClip, MediumShardsClip, HardShardsClip, OtherEffectsSource)

    // Per-frame work; each feature enabled at start-up adds its handler.
    engine::Event<> UpdateAction;

    // The vehicle found among the ancestors at start-up (null before, or without one).
    VehicleController* Vehicle() const { return vehicle_.get(); }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // Handlers of the vehicle's CollisionAction and CollisionStayAction.
    void PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision);
    void PlayCollisionStayAction(VehicleController* vehicle, const engine::Collision& collision);
    void PlayFrictionSound(const engine::Collision& collision, float magnitude);
    std::shared_ptr<engine::AudioClip> GetClipForCollision(int layer, float collisionMagnitude,
                                                           float& magnitudeDivider) const;
    std::shared_ptr<engine::AudioClip> GetClipForFriction(int layer, float collisionMagnitude) const;
    // A glass part broke at `position` (world). Each kind plays at most every 0.5 s.
    void PlayGlassShards(GlassShardsType shardsType, engine::Vector3 position);
    // The player takes this vehicle (an enabled listener on the vehicle) or leaves it (none).
    void AddStudioListiner();
    void RemoveStudioListiner();

    void UpdateWheels();
    void UpdateFrictions();

    // Inspection (tests and benchmarks).
    int wheelSoundCount() const { return static_cast<int>(wheelSounds_.size()); }
    int frictionSoundCount() const { return static_cast<int>(frictionSounds_.size()); }
    const GroundSound* WheelSound(GroundType type) const;
    engine::AudioSource* FrictionSource(const engine::AudioClip* clip) const;
    const engine::AudioClip* CurrentFrictionClip() const { return currentFrictionClip_.get(); }

protected:
    // Finds the vehicle among the ancestors when not known yet.
    VehicleController* FindVehicle();
    // Adds `UpdateX` of this component to UpdateAction.
    template <class Self>
    void AddUpdate(void (Self::*handler)()) {
        Self* self = static_cast<Self*>(this);
        UpdateAction.Subscribe([self, handler] { (self->*handler)(); }, this);
    }
    // A new source beside `reference`, with its mixing settings.
    static engine::AudioSource* AddSourceLike(engine::AudioSource& reference);
    // The game time of this frame (or fixed step), the time since the scene was loaded and the
    // unscaled clock that stands for real time (it follows a forced frame time, so a recorded run
    // repeats exactly).
    static float GameTime();
    static float RealTime();

private:
    void PlaySuspensionKnock();
    GroundSound* BindGround(GroundType type);
    void StopAllSources();

    struct WheelSoundEntry {
        GroundType type;
        GroundSound* sound;  // into GroundSounds, which does not change size after start-up
    };
    struct FrictionEntry {
        std::shared_ptr<engine::AudioClip> clip;
        FrictionSoundData data;
    };
    struct KnockTime {
        const engine::AudioClip* clip;
        float time;  // s since the scene loaded
    };

    engine::Ref<VehicleController> vehicle_;
    std::vector<WheelSoundEntry> wheelSounds_;
    std::vector<FrictionEntry> frictionSounds_;
    std::shared_ptr<engine::AudioClip> currentFrictionClip_;
    float lastCollisionTime_ = 0.0f;
    std::vector<KnockTime> lastPlaySoundTime_;
    float easyLastPlayTime_ = 0.0f;
    float mediumLastPlayTime_ = 0.0f;
    float hardLastPlayTime_ = 0.0f;
    bool subscribedCollisions_ = false;
    bool subscribedStay_ = false;
};

}  // namespace curbside
