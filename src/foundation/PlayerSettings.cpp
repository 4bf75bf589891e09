/*
 * Reads and writes the player's choices in PlayerPrefs and pushes volumes to the mixer. Volumes
 * and the gearbox mode are read from the store on each call, while the unit is cached in two
 * file-level variables shared by Units, SetUnits and ReloadUnits. An absent key means no choice
 * was made, and each getter then supplies its own fallback.
 */
#include "src/foundation/PlayerSettings.h"

#include <algorithm>
#include <optional>

#include "engine/audio/AudioSystem.h"
#include "engine/core/PlayerPrefs.h"
#include "src/foundation/B.h"

namespace curbside {

namespace {
// True once the store has been asked, even if it held no unit, so an absent choice is remembered
// as well.
bool gUnitsLoaded = false;
std::optional<MeasurementSystem> gUnits;  // the player's choice, when made
}  // namespace

const char* PlayerSettings::VolumeKey(engine::AudioMixerGroup group) {
    switch (group) {
        case engine::AudioMixerGroup::Master:
            return kMasterVolumeKey;
        case engine::AudioMixerGroup::Engine:
            return kEngineVolumeKey;
        case engine::AudioMixerGroup::Effects:
            return kEffectsVolumeKey;
        case engine::AudioMixerGroup::UI:
            return kUIVolumeKey;
    }
    return kMasterVolumeKey;
}

int PlayerSettings::VolumePercent(engine::AudioMixerGroup group) {
    // Clamped on reading too, because the stored number may be out of range: 140 reads as 100.
    return std::clamp(engine::PlayerPrefs::GetInt(VolumeKey(group), 100), 0, 100);
}

void PlayerSettings::SetVolumePercent(engine::AudioMixerGroup group, int percent) {
    percent = std::clamp(percent, 0, 100);
    // The key is tested first so that a first choice is written whatever GetInt gives for a
    // missing key; an unchanged value is not written again.
    if (!engine::PlayerPrefs::HasKey(VolumeKey(group)) || engine::PlayerPrefs::GetInt(VolumeKey(group)) != percent)
        engine::PlayerPrefs::SetInt(VolumeKey(group), percent);
    if (engine::AudioSystem* audio = engine::AudioSystem::Find())
        audio->SetGroupGain(group, static_cast<float>(percent) / 100.0f);
}

void PlayerSettings::ApplyVolumes() {
    engine::AudioSystem* audio = engine::AudioSystem::Find();
    if (!audio)
        return;
    for (int g = 0; g < engine::kAudioMixerGroupCount; ++g) {
        const auto group = static_cast<engine::AudioMixerGroup>(g);
        audio->SetGroupGain(group, static_cast<float>(VolumePercent(group)) / 100.0f);
    }
}

MeasurementSystem PlayerSettings::Units() {
    if (!gUnitsLoaded) {
        gUnitsLoaded = true;
        gUnits.reset();
        // Any stored number other than 1 reads as KM.
        if (engine::PlayerPrefs::HasKey(kMeasurementKey))
            gUnits = engine::PlayerPrefs::GetInt(kMeasurementKey) == 1 ? MeasurementSystem::Mile : MeasurementSystem::KM;
    }
    if (gUnits)
        return *gUnits;
    // The shipped unit is not kept in gUnits, so it is looked up on each call until the player
    // chooses.
    const GameSettings* settings = B::GameSettings();
    return settings ? settings->EnumMeasurementSystem : MeasurementSystem::KM;
}

void PlayerSettings::SetUnits(MeasurementSystem units) {
    engine::PlayerPrefs::SetInt(kMeasurementKey, units == MeasurementSystem::Mile ? 1 : 0);
    gUnitsLoaded = true;
    gUnits = units;
}

void PlayerSettings::ReloadUnits() {
    // gUnits may stay stale here, because Units() resets it before reading the store again.
    gUnitsLoaded = false;
}

PlayerSettings::Gearbox PlayerSettings::GearboxChoice() {
    if (!engine::PlayerPrefs::HasKey(kManualGearboxKey))
        return Gearbox::AsBuilt;
    return engine::PlayerPrefs::GetInt(kManualGearboxKey) != 0 ? Gearbox::Manual : Gearbox::Automatic;
}

void PlayerSettings::SetGearboxChoice(Gearbox choice) {
    // As built is stored as the absence of the key, which is what GearboxChoice tests for.
    if (choice == Gearbox::AsBuilt)
        engine::PlayerPrefs::DeleteKey(kManualGearboxKey);
    else
        engine::PlayerPrefs::SetInt(kManualGearboxKey, choice == Gearbox::Manual ? 1 : 0);
}

}  // namespace curbside
