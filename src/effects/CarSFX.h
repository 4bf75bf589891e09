#pragma once
#include <memory>
#include <vector>

#include "src/effects/VehicleSFX.h"

namespace curbside {

class CarController;

// The sound of a car: everything VehicleSFX plays, plus the engine. Up to three engine recordings (low,
// medium and high revolutions) cross-fade under one pitch that follows the rpm; start and stop clips,
// the turbo whine and its blow-off, the boost, random backfire pops, and the wind that rises with
// speed in the player's own car. It reads the car and changes nothing in it.
class CarSFX : public VehicleSFX {
public:
    engine::Ref<engine::AudioSource> EngineSourceRef;  ///< template of the layer sources, or the one source
    std::shared_ptr<engine::AudioClip> StartEngineClip;
    std::shared_ptr<engine::AudioClip> StopEngineClip;
    std::shared_ptr<engine::AudioClip> LowEngineClip;
    std::shared_ptr<engine::AudioClip> MediumEngineClip;
    std::shared_ptr<engine::AudioClip> HighEngineClip;
    float MinEnginePitch = 0.5f;  ///< pitch at idle
    float MaxEnginePitch = 1.5f;  ///< pitch at the maximum rpm
    engine::Ref<engine::AudioSource> TurboSource;  ///< looping whine
    std::shared_ptr<engine::AudioClip> TurboBlowOffClip;
    float MaxBlowOffVolume = 0.5f;             ///< blow-off volume scale at full turbo
    float MinTimeBetweenBlowOffSounds = 1.0f;  ///< s of real time
    float MaxTurboVolume = 0.5f;               ///< whine volume at full turbo
    float MinTurboPith = 0.5f;                 ///< whine pitch at no turbo
    float MaxTurboPith = 1.5f;                 ///< whine pitch at full turbo
    engine::Ref<engine::AudioSource> BoostSource;
    std::vector<std::shared_ptr<engine::AudioClip>> BackFireClips;
    engine::Ref<engine::AudioSource> SpeedWindSource;
    float WindSoundStartSpeed = 20.0f;   ///< m/s where the wind becomes audible
    float WindSoundMaxSpeed = 100.0f;    ///< m/s of full wind volume
    float WindSoundStartPitch = 0.4f;    ///< wind pitch at the start speed
    float WindSoundMaxPitch = 1.5f;      ///< wind pitch at full volume

    ENGINE_FIELDS_WITH_BASE(VehicleSFX, EngineSourceRef, StartEngineClip, StopEngineClip, LowEngineClip,
                            MediumEngineClip, HighEngineClip, MinEnginePitch, MaxEnginePitch, TurboSource,
                            TurboBlowOffClip, MaxBlowOffVolume, MinTimeBetweenBlowOffSounds, MaxTurboVolume,
                            MinTurboPith, MaxTurboPith, BoostSource, BackFireClips, SpeedWindSource,
                            WindSoundStartSpeed, WindSoundMaxSpeed, WindSoundStartPitch, WindSoundMaxPitch)

    CarController* Car() const { return car_.get(); }
    // The engine layers, low to high, and the upper ends of their full-volume bands (0…1 of the rpm range).
    const std::vector<engine::Ref<engine::AudioSource>>& EngineSources() const { return engineSources_; }
    const std::vector<float>& EngineSourcesRanges() const { return engineSourcesRanges_; }

    void Start() override;
    void OnDestroy() override;

    void StartEngine(float startDellay);
    void StopEngine();
    void OnBackFire();

    void UpdateEngine();
    void UpdateTurbo();
    void UpdateBoost();
    void UpdateWindEffect();

private:
    void BuildEngineLayers();

    engine::Ref<CarController> car_;
    float lastBlowOffTime_ = 0.0f;  ///< s of real time
    std::vector<float> engineSourcesRanges_{1.0f};
    std::vector<engine::Ref<engine::AudioSource>> engineSources_;
};

}  // namespace curbside
