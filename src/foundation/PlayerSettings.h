#pragma once
#include "engine/audio/AudioMixerGroup.h"
#include "src/foundation/MeasurementSystem.h"

namespace curbside {

// The player's own choices that override what the designers shipped, each kept under its key in the
// persisted store: the four volumes (0..100 %, 100 when never set), the speed unit and the gearbox
// mode. A choice that was never made leaves the shipped value in force.
class PlayerSettings {
public:
    PlayerSettings() = delete;

    static constexpr const char* kMasterVolumeKey = "MasterVolume";
    static constexpr const char* kEngineVolumeKey = "EngineVolume";
    static constexpr const char* kEffectsVolumeKey = "EffectsVolume";
    static constexpr const char* kUIVolumeKey = "UIVolume";
    static constexpr const char* kMeasurementKey = "MeasurementSystem";  ///< 0 km/h, 1 mph
    static constexpr const char* kManualGearboxKey = "ManualGearbox";   ///< 1 manual, 0 automatic

    static const char* VolumeKey(engine::AudioMixerGroup group);
    static int VolumePercent(engine::AudioMixerGroup group);
    // Stores the volume (clamped to 0..100) and applies it to the mixer at once.
    static void SetVolumePercent(engine::AudioMixerGroup group, int percent);
    // Gives the mixer every stored volume (at start-up, after the audio system exists).
    static void ApplyVolumes();

    // The unit speeds are shown in: the player's choice, else the game settings' one. Read often (the
    // dashboard), so it is remembered after the first read.
    static MeasurementSystem Units();
    static void SetUnits(MeasurementSystem units);
    // Forgets the remembered unit so the next read goes to the store again (the store was replaced).
    static void ReloadUnits();

    enum class Gearbox { AsBuilt, Automatic, Manual };
    static Gearbox GearboxChoice();
    static void SetGearboxChoice(Gearbox choice);
    // The setting's next value in the settings screen: as built, automatic, manual, as built again.
    static Gearbox NextGearbox(Gearbox g) {
        return g == Gearbox::AsBuilt ? Gearbox::Automatic : g == Gearbox::Automatic ? Gearbox::Manual : Gearbox::AsBuilt;
    }
};

}  // namespace curbside
