#pragma once
#include "engine/core/Reflection.h"

namespace engine {

// The volume groups a player sets apart. Every source belongs to one group; its gain is the master
// gain times its group's gain (a source in Master follows the master gain alone).
enum class AudioMixerGroup { Master = 0, Engine = 1, Effects = 2, UI = 3 };
ENGINE_ENUM_NAMES(AudioMixerGroup, Master, Engine, Effects, UI)

inline constexpr int kAudioMixerGroupCount = 4;

}  // namespace engine
