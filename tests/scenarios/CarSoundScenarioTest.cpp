// What a player hears from a car, taken from the real mix (OpenAL Soft's loopback device) or, for
// bookkeeping, from the null backend: the engine's pitch follows the rpm, the layers cross-fade
// without a hole, skids come and go with the slip, harder impacts sound louder, far sources are
// silent, the listener rides the player's car, and nothing keeps playing once a car is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/WaveFileWriter.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "src/damage/GlassDO.h"
#include "src/player/PlayerController.h"
#include "src/vehicles/Wheel.h"
#include "tests/scenarios/CarSoundRig.h"

namespace curbside::scenarios {
namespace {

using CarSound = CarSoundRig;

// The sports coupe's six fires three times a turn.
double FiringHz(float rpm) {
    return rpm / 60.0 * 3.0;
}

TEST_F(CarSound, TheEnginesDominantFrequencyFollowsTheRpmFromIdleToTheLimit) {
    Start(true);
    if (IsSkipped())
        return;
    const float idle = car->MinRPM();
    const float limit = car->Engine.CutOffRPM;
    HoldEngine(idle);
    engine_->RunFrames(40);
    const double atIdle = DominantFrequency(Slice(Now() - 0.5f, 0.5f), 20, 800);
    car->EngineRPM = limit;
    engine_->RunFrames(40);
    const double atLimit = DominantFrequency(Slice(Now() - 0.5f, 0.5f), 20, 800);
    EXPECT_NEAR(atIdle, FiringHz(idle), 0.05 * FiringHz(idle));
    EXPECT_NEAR(atLimit, FiringHz(limit), 0.05 * FiringHz(limit));
    EXPECT_NEAR(atLimit / atIdle, limit / idle, 0.05 * limit / idle);
}

TEST_F(CarSound, TheLayerCrossFadeNeverDipsTheLoudnessByMoreThanThreeDecibels) {
    Start(true);
    if (IsSkipped())
        return;
    HoldEngine(car->MinRPM());
    engine_->RunFrames(10);
    const float start = Now();
    const int frames = 400;  // 8 s from idle to the maximum
    for (int i = 0; i <= frames; ++i) {
        car->EngineRPM = car->MinRPM() + (car->MaxRPM() - car->MinRPM()) * static_cast<float>(i) / frames;
        engine_->RunFrames(1);
    }
    std::vector<float> rms;
    for (float t = start + 0.2f; t + 0.1f < Now(); t += 0.1f) rms.push_back(Rms(Slice(t, 0.1f)));
    ASSERT_GT(rms.size(), 60u);
    for (std::size_t i = 0; i < rms.size(); ++i) {
        const std::size_t a = i >= 5 ? i - 5 : 0, b = std::min(rms.size(), i + 6);
        const float around = *std::max_element(rms.begin() + static_cast<long>(a), rms.begin() + static_cast<long>(b));
        EXPECT_GE(rms[i], around * 0.7079f) << "window " << i << " of the sweep";
    }
}

TEST_F(CarSound, TheSkidClipPlaysExactlyWhileAWheelSlips) {
    Start(false);
    Drive(R"({"keys": [{"t": 0, "Acceleration": 1}, {"t": 2.5, "Acceleration": 0.3}, {"t": 5, "Acceleration": 0.3}]})");
    const GroundSound* asphalt = nullptr;
    int skidFrames = 0, rollFrames = 0;
    for (int frame = 0; frame < 250; ++frame) {
        engine_->RunFrames(1);
        if (!asphalt)
            asphalt = sfx->WheelSound(GroundType::Asphalt);
        if (!asphalt || !asphalt->Source)
            continue;
        float slip = 0.0f;
        for (const auto& w : car->Wheels) slip = std::max(slip, w->SlipNormalized);
        const bool skidding = asphalt->Source->clip() == asphalt->SlipGroundClip;
        EXPECT_EQ(skidding, slip >= 0.9f) << "frame " << frame << " slip " << slip;
        (skidding ? skidFrames : rollFrames) += 1;
    }
    EXPECT_GT(skidFrames, 5) << "the launch spins the wheels";
    EXPECT_GT(rollFrames, 50) << "the cruise grips";
}

TEST_F(CarSound, HarderImpactsSoundLouder) {
    Start(true);
    if (IsSkipped())
        return;
    HoldEngine(0.0f);
    car->EngineIsOn = false;  // the engine silent, so only the impacts are heard
    engine::GameObject* wall = AddWall(3.0f);
    engine_->RunFrames(30);  // the car has been seen by the camera
    ASSERT_TRUE(car->VehicleIsVisible());
    std::vector<float> loudness;
    for (float speed : {3.0f, 8.0f, 12.0f, 25.0f}) {
        engine::Collision c;
        c.collider_ = wall->GetComponent<engine::Collider>();
        c.relativeVelocity_ = {0, 0, -speed};
        const float at = Now();
        sfx->PlayCollisionSound(car, c);
        engine_->RunFrames(80);
        loudness.push_back(Rms(Slice(at, 1.5f)));
    }
    for (std::size_t i = 1; i < loudness.size(); ++i)
        EXPECT_GT(loudness[i], loudness[i - 1]) << ::testing::PrintToString(loudness);
}

TEST_F(CarSound, ASourceBeyondItsMaximumDistanceIsSilent) {
    Start(true);
    if (IsSkipped())
        return;
    HoldEngine(2000.0f);
    engine_->RunFrames(30);
    const float near = Rms(Slice(Now() - 0.4f, 0.4f));
    auto* ears = engine::GameObject::Create("Far ears");
    ears->AddComponent<engine::AudioListener>();  // the newest listener is the one heard
    const float maxDistance = car->VehicleSFX<CarSFX>()->EngineSources().front()->maxDistance();
    ears->transform()->SetPosition({maxDistance + 20.0f, 0, 0});
    engine_->RunFrames(30);
    const float far = Rms(Slice(Now() - 0.4f, 0.4f));
    ears->transform()->SetPosition({maxDistance * 0.5f, 0, 0});
    engine_->RunFrames(30);
    const float halfway = Rms(Slice(Now() - 0.4f, 0.4f));
    EXPECT_GT(near, 0.01f);
    EXPECT_LT(far, 1e-5f);
    EXPECT_GT(halfway, 1e-3f);
    EXPECT_LT(halfway, near);
}

TEST_F(CarSound, TheListenerSitsOnThePlayersCarAndMovesWithACarChange) {
    Start(false, false);
    engine::DataErrors errors;
    auto t = engine::Template::Load("templates/cars/Hatchback", errors);
    ASSERT_TRUE(t) << errors.ToString();
    auto* other = engine::Instantiate(*t, engine::Vector3{10, 0.05f, 0}, engine::Quaternion::identity())
                      ->GetComponent<CarController>();
    auto* root = engine::GameObject::Create("Player");
    auto* player = root->AddComponent<PlayerController>();
    engine_->RunFrames(2);
    ASSERT_TRUE(player->Initialize(car));
    engine_->RunFrames(1);
    auto heardFrom = [] {
        engine::AudioListener* l = engine::AudioSystem::Get().activeListener();
        return l ? l->gameObject() : nullptr;
    };
    EXPECT_EQ(heardFrom(), car->gameObject());
    ASSERT_TRUE(player->Initialize(other));
    engine_->RunFrames(1);
    EXPECT_EQ(heardFrom(), other->gameObject());
    EXPECT_TRUE(car->gameObject()->GetComponents<engine::AudioListener>().empty());
}

TEST_F(CarSound, GlassShardsThrottleEachKindOnItsOwn) {
    Start(false);
    engine_->RunFrames(30);  // past the first half second
    const engine::Vector3 at{0.5f, 1.0f, 1.0f};
    sfx->PlayGlassShards(GlassShardsType::Easy, at);
    sfx->PlayGlassShards(GlassShardsType::Easy, at);  // the same kind within 0.5 s: one sound
    sfx->PlayGlassShards(GlassShardsType::Medium, at);
    sfx->PlayGlassShards(GlassShardsType::None, at);
    engine_->RunFrames(1);
    EXPECT_EQ(null_->CountPlaying("sounds/glass_easy"), 1);
    EXPECT_EQ(null_->CountPlaying("sounds/glass_medium"), 1);
    EXPECT_EQ(null_->CountPlaying("sounds/glass_hard"), 0);
    engine_->RunFrames(30);  // 0.6 s later the same kind plays again
    sfx->PlayGlassShards(GlassShardsType::Easy, at);
    engine_->RunFrames(1);
    EXPECT_EQ(null_->CountPlaying("sounds/glass_easy"), 1) << "the first one has ended, the new one plays";
    const auto* easy = null_->FindPlaying("sounds/glass_easy");
    ASSERT_NE(easy, nullptr);
    EXPECT_LT(easy->time, 0.1f);
}

// A pane that breaks on a shipped car plays its own kind of shards through the car's sound.
TEST_F(CarSound, BreakingGlassOnTheCarPlaysItsShards) {
    Start(false);
    engine_->RunFrames(30);
    int broken = 0;
    for (GlassDO* glass : car->gameObject()->GetComponentsInChildren<GlassDO>(true)) {
        if (glass->SoundShardsType != GlassShardsType::Hard)
            continue;
        glass->Kill();
        ++broken;
        break;
    }
    ASSERT_EQ(broken, 1) << "the coupe's windscreen breaks with the hard shards";
    engine_->RunFrames(1);
    EXPECT_EQ(null_->CountPlaying("sounds/glass_hard"), 1);
}

TEST_F(CarSound, AScriptedDriveWithACrashUsesVoicesAndLeaksNoneAfterTheCarIsGone) {
    Start(false);
    AddWall(70.0f);
    Drive(R"({"keys": [{"t": 0, "Acceleration": 1}, {"t": 30, "Acceleration": 1}]})");
    int mostVoices = 0;
    bool impactHeard = false, paused = false;
    for (int frame = 0; frame < 1500; ++frame) {  // 30 s
        engine_->RunFrames(1);
        mostVoices = std::max(mostVoices, engine::AudioSystem::Get().realVoiceCount());
        for (const char* clip : {"sounds/impact_light", "sounds/impact_medium", "sounds/impact_heavy"})
            impactHeard = impactHeard || null_->FindPlaying(clip);
        if (frame == 100) {
            // A time scale of 0 pauses every game sound: they keep their place and hold no voice.
            engine::Time::SetTimeScale(0.0f);
            engine_->RunFrames(2);
            EXPECT_EQ(engine::AudioSystem::Get().realVoiceCount(), 0);
            EXPECT_TRUE(std::any_of(sfx->EngineSources().begin(), sfx->EngineSources().end(),
                                    [](const auto& source) { return source->isPlaying(); }));
            engine::Time::SetTimeScale(1.0f);
            engine_->RunFrames(2);
            paused = engine::AudioSystem::Get().realVoiceCount() > 0;
        }
    }
    EXPECT_TRUE(paused) << "the sounds come back after the pause";
    EXPECT_GE(mostVoices, 2);
    EXPECT_TRUE(impactHeard) << "the crash into the wall";
    engine::Destroy(car->gameObject());
    engine_->RunFrames(3);
    EXPECT_EQ(engine::AudioSystem::Get().realVoiceCount(), 0);
    EXPECT_EQ(engine::AudioSystem::Get().playbackCount(), 0);
    EXPECT_EQ(null_->audibleVoiceCount(), 0);
}

// A launch through the gears into a wall. With CURBSIDE_SOUND_DEMO=FILE.wav the mix is also written
// there, to look at or listen to.
TEST_F(CarSound, ALaunchThroughTheGearsIntoAWallRisesInPitchAndEndsBroadband) {
    Start(true);
    if (IsSkipped())
        return;
    engine::GameObject* wall = AddWall(100.0f);
    Drive(R"({"keys": [{"t": 0, "Acceleration": 0}, {"t": 1, "Acceleration": 1}, {"t": 10, "Acceleration": 1}]})");
    std::vector<float> rpm;
    std::vector<int> gear;
    float crashAt = -1.0f;
    car->CollisionAction.Subscribe([&](VehicleController*, const engine::Collision& c) {
        if (crashAt < 0.0f && c.gameObject() == wall)
            crashAt = Now();
    });
    for (int frame = 0; frame < 500; ++frame) {
        engine_->RunFrames(1);
        rpm.push_back(car->EngineRPM);
        gear.push_back(car->CurrentGear());
    }
    if (const char* out = std::getenv("CURBSIDE_SOUND_DEMO")) {
        std::string error;
        auto w = engine::WaveFileWriter::Create(out, kRate, 1, error);
        ASSERT_TRUE(w) << error;
        w->Write(mix);
    }
    EXPECT_GE(*std::max_element(gear.begin(), gear.end()), 3) << "shifted up at least twice";
    ASSERT_GT(crashAt, 0.0f) << "reached the wall";
    // Within first gear the engine's note climbs with the rpm: from just after pulling away to just
    // before the first up-shift. (With traction control the wheels barely spin at the start, so the
    // engine stays low for the first half second and the climb comes with the road speed.)
    const auto first = std::find(gear.begin(), gear.end(), 1) - gear.begin();
    const auto second = std::find(gear.begin() + first, gear.end(), 2) - gear.begin();
    ASSERT_GT(second - first, 30) << "first gear held for more than 0.6 s";
    const double early = DominantFrequency(Slice(first * kDt + 0.05f, 0.2f), 20, 500);
    const double late = DominantFrequency(Slice(second * kDt - 0.3f, 0.2f), 20, 500);
    EXPECT_GT(late, early * 1.3) << "rpm " << rpm[static_cast<std::size_t>(first) + 2] << " then "
                                 << rpm[static_cast<std::size_t>(second) - 10];
    // The crash is broadband: far more energy above 4 kHz just after it than in a usual moment of
    // the run before it (the median, so a backfire pop on a shift does not count).
    auto high = [&](float from) {
        const auto s = Slice(from, 0.25f);
        double e = 0;
        for (double f = 4000; f <= 9000; f += 250) e += PowerAt(s, f);
        return e;
    };
    std::vector<double> before;
    for (float t = crashAt - 2.0f; t < crashAt - 0.25f; t += 0.25f) before.push_back(high(t));
    std::nth_element(before.begin(), before.begin() + static_cast<long>(before.size() / 2), before.end());
    EXPECT_GT(high(crashAt), 4.0 * before[before.size() / 2]) << "crash at " << crashAt << " s";
}

}  // namespace
}  // namespace curbside::scenarios
