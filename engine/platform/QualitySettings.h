#pragma once
#include <string>
#include <vector>

namespace engine {

// One graphics quality level: what the renderer may spend.
struct QualityLevel {
    std::string name;
    int shadowResolution = 0;     ///< Shadow map edge in texels; 0 turns shadows off
    float shadowDistance = 0.0f;  ///< Shadows are drawn up to this distance from the camera (m)
    int antiAliasing = 0;         ///< MSAA samples per pixel: 0, 2, 4 or 8
    float drawDistance = 0.0f;    ///< Far clip cap for every camera (m)
    int anisotropy = 1;           ///< Texture samples along a slanted view: 1 (off) … 16
    int cloudOctaves = 0;         ///< Noise layers of the sky's clouds; 0 draws none
    int shadowTaps = 1;           ///< Shadow map lookups per pixel: 1 (one filtered lookup) or 9 (soft 3x3)
};

// The engine's quality levels "Low", "Medium", "High", "Ultra" and the one in force. The game persists
// the chosen index itself; this only holds the current value for the run.
class QualitySettings {
public:
    static const std::vector<QualityLevel>& levels();
    static std::vector<std::string> names();
    static int count();

    static int GetQualityLevel();
    // Out-of-range indices are clamped to the nearest level, so a stale saved index still picks a
    // valid one.
    static void SetQualityLevel(int index);
    static const QualityLevel& current();

    static int shadowResolution() { return current().shadowResolution; }
    static float shadowDistance() { return current().shadowDistance; }
    static int antiAliasing() { return current().antiAliasing; }
    static float drawDistance() { return current().drawDistance; }
    static int anisotropy() { return current().anisotropy; }
    static int cloudOctaves() { return current().cloudOctaves; }
    static int shadowTaps() { return current().shadowTaps; }

    // Level a fresh run starts with: "Medium" on mobile, "High" on desktop.
    static int DefaultLevel(bool mobile);
};

}  // namespace engine
