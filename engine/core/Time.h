#pragma once

namespace engine {

// Frame and game time, in seconds. Inside FixedUpdate (and the physics step) deltaTime() reads the
// fixed step and time() the fixed time, so step code and frame code can share helpers.
class Time {
public:
    // Scaled, capped time of this frame (or the fixed step inside a fixed step).
    static float deltaTime();
    static float fixedDeltaTime();  // 0.02 by default
    static void SetFixedDeltaTime(float seconds);
    // Game time at the start of this frame (or of this fixed step inside one).
    static float time();
    static double timeAsDouble();
    static float fixedTime();
    // Game time since the active scene was loaded (scaled, like time()).
    static float timeSinceLevelLoad();
    // Called by the scene manager when a scene has been loaded.
    static void MarkLevelLoaded();
    // 1 is normal speed; 0 pauses game time and fixed steps (frames still run).
    static float timeScale();
    static void SetTimeScale(float scale);
    static float unscaledDeltaTime();
    static float unscaledTime();
    // Wall-clock seconds since the engine started, regardless of forced frame times.
    static float realtimeSinceStartup();
    // Frames begun so far; 1 during the first frame.
    static int frameCount();
    // A frame never advances game time by more than this (0.333 s), so a stall does not explode
    // into a burst of fixed steps.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static bool inFixedTimeStep();

    // When positive, every frame lasts exactly this long (unscaled), so a headless run is
    // reproducible bit for bit. 0 measures the wall clock.
    static float forcedFrameTime();
    static void SetForcedFrameTime(float seconds);
};

}  // namespace engine
