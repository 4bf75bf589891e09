#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

// Values for one Emit call; anything left unset takes the system's own start value (and the emitter
// shape for position and velocity).
struct EmitParams {
    std::optional<Vector3> position;     ///< world space (m)
    std::optional<Vector3> velocity;     ///< world space (m/s)
    std::optional<float> startSize;      ///< m
    std::optional<float> startLifetime;  ///< s
    std::optional<Color> startColor;
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float size = 1;
    float lifetime = 1;   ///< total (s)
    float remaining = 1;  ///< left (s)
    Color color = Color::white();
};

// CPU-simulated particles drawn as camera-facing soft discs. New particles leave from the object's
// position in a cone around its forward axis. Emission over time runs while playing; Emit adds
// particles at once, playing or not. Particles fade out over the last part of their life and change
// size toward sizeOverLifetime × their start size as they age.
class ParticleSystem : public Component {
public:
    ~ParticleSystem() override;

    // Designer values.
    float duration = 5.0f;  ///< s, one cycle of emission
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;  ///< s
    float startSpeed = 5.0f;     ///< m/s along the cone
    float startSize = 1.0f;      ///< m
    Color startColor = Color::white();
    float gravityModifier = 0.0f;  ///< multiples of 9.81 m/s² downwards
    float emissionRate = 10.0f;    ///< particles per second while playing
    int maxParticles = 1000;
    float shapeAngle = 25.0f;  ///< half-angle of the emission cone (degrees)
    float shapeRadius = 0.0f;  ///< start positions are spread over a disc this wide (m)
    float drag = 0.0f;         ///< 1/s velocity damping
    float sizeOverLifetime = 1.0f;  ///< size at the end of a particle's life, times its start size (smoke grows)
    bool additive = false;          ///< adds light instead of covering (sparks, flames, glow)
    ENGINE_FIELDS(duration, looping, playOnAwake, startLifetime, startSpeed, startSize, startColor,
                  gravityModifier, emissionRate, maxParticles, shapeAngle, shapeRadius, drag, sizeOverLifetime,
                  additive)

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    void Emit(int count);
    void Emit(const EmitParams& params, int count);
    // Advances the particles by dt (called every frame by the engine; tests call it directly).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    int registrySlot = -1;

private:
    void Spawn(const EmitParams* params);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    std::uint32_t rng_ = 0x9e3779b9u;
    float Random01();
};

}  // namespace engine
