#include "tests/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

using AudioSpatialTest = NullAudioTest;

TEST_F(AudioSpatialTest, GainFollowsANaturalRollOffBetweenMinAndMaxDistance) {
    MakeListener("Ears");
    struct Case {
        float distance, blend, gain;
    };
    // minDistance 2, maxDistance 50.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f},   {2.0f, 1.0f, 1.0f},    {4.0f, 1.0f, 0.5f}, {20.0f, 1.0f, 0.1f},
        {50.0f, 1.0f, 0.04f}, {500.0f, 1.0f, 0.04f},  // no further fade beyond maxDistance
        {20.0f, 0.0f, 1.0f},  {4.0f, 0.5f, 0.75f},    // 2D ignores distance; halfway blends
    };
    for (const Case& c : cases) {
        auto* s = MakeSource("Src", Tone("t", 1.0f), {0, 0, c.distance}, true);
        s->SetSpatialBlend(c.blend);
        s->SetMinDistance(2.0f);
        s->SetMaxDistance(50.0f);
        s->SetVolume(0.5f);
        s->Play();
        Frames(1);
        ASSERT_NE(VoiceOf(*s), nullptr);
        EXPECT_NEAR(VoiceOf(*s)->params.gain, 0.5f * c.gain, 1e-5f)
            << "distance " << c.distance << " blend " << c.blend;
        DestroyImmediate(s->gameObject());
    }
}

TEST_F(AudioSpatialTest, DirectionIsInTheListenersFrameAndBlendsTowardTheMiddle) {
    auto* ears = MakeListener("Ears");
    auto* right = MakeSource("Right", Tone("right", 1.0f), {10, 0, 0}, true);
    auto* flat = MakeSource("Flat", Tone("flat", 1.0f), {10, 0, 0}, true);
    auto* half = MakeSource("Half", Tone("half", 1.0f), {10, 0, 0}, true);
    right->SetSpatialBlend(1.0f);
    half->SetSpatialBlend(0.5f);
    for (auto* s : {right, flat, half}) s->Play();
    Frames(1);
    EXPECT_NEAR(VoiceOf(*right)->params.direction.x, 1.0f, 1e-5f);
    EXPECT_EQ(VoiceOf(*flat)->params.direction, Vector3::zero());
    const Vector3 h = VoiceOf(*half)->params.direction;
    EXPECT_NEAR(h.x, std::sqrt(0.5f), 1e-4f);  // halfway between ahead and right
    EXPECT_NEAR(h.z, std::sqrt(0.5f), 1e-4f);

    // Turned to face +x, the listener has the source straight ahead; facing -z, on its left.
    ears->transform()->SetEulerAngles({0, 90, 0});
    Frames(1);
    EXPECT_NEAR(VoiceOf(*right)->params.direction.z, 1.0f, 1e-4f);
    ears->transform()->SetEulerAngles({0, 180, 0});
    Frames(1);
    EXPECT_NEAR(VoiceOf(*right)->params.direction.x, -1.0f, 1e-4f);
}

TEST_F(AudioSpatialTest, DopplerRaisesThePitchOfAnApproachingSource) {
    MakeListener("Ears");
    const float c = audio_->config().speedOfSound;
    struct Case {
        float speed, level, pitch;  // source speed toward the listener (m/s)
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f},
        {0.1f * c, 1.0f, 1.0f / 0.9f},
        {-0.1f * c, 1.0f, 1.0f / 1.1f},
        {0.1f * c, 0.0f, 1.0f},
        {0.1f * c, 2.0f, 1.0f / 0.8f},
        {10.0f * c, 1.0f, 2.0f},  // a teleport is capped at half the speed of sound
    };
    for (const Case& k : cases) {
        auto* s = MakeSource("Car", Tone("car", 1.0f), {0, 0, 500}, true);
        s->SetSpatialBlend(1.0f);
        s->SetDopplerLevel(k.level);
        s->Play();
        Frames(1);
        s->transform()->SetPosition({0, 0, 500 - k.speed * kDt});
        Frames(1);
        ASSERT_NE(VoiceOf(*s), nullptr);
        EXPECT_NEAR(VoiceOf(*s)->params.pitch, k.pitch, 1e-3f) << "speed " << k.speed << " level " << k.level;
        DestroyImmediate(s->gameObject());
    }
}

TEST_F(AudioSpatialTest, TheListenerMovesBetweenCars) {
    // Two cars 20 m apart on the x axis; a horn 5 m to the right of car A (so 15 m left of car B).
    GameObject* carA = GameObject::Create("CarA");
    GameObject* carB = GameObject::Create("CarB");
    carB->transform()->SetPosition({20, 0, 0});
    auto* horn = MakeSource("Horn", Tone("horn", 1.0f), {5, 0, 0}, true);
    horn->SetSpatialBlend(1.0f);
    horn->Play();
    auto* onA = carA->AddComponent<AudioListener>();
    Frames(1);
    EXPECT_TRUE(onA->isActiveListener());
    EXPECT_NEAR(VoiceOf(*horn)->params.gain, 1.0f / 5.0f, 1e-5f);
    EXPECT_GT(VoiceOf(*horn)->params.direction.x, 0.99f);

    // Bind the player to car B: its listener is added first, then car A's is destroyed.
    auto* onB = carB->AddComponent<AudioListener>();
    EXPECT_TRUE(onB->isActiveListener());
    EXPECT_FALSE(onA->isActiveListener());
    Destroy(onA);
    Frames(2);
    EXPECT_EQ(audio_->activeListener(), onB);
    EXPECT_NEAR(VoiceOf(*horn)->params.gain, 1.0f / 15.0f, 1e-5f);
    EXPECT_LT(VoiceOf(*horn)->params.direction.x, -0.99f);

    // Back again, this time the old listener goes first; the jump of 20 m is not heard as Doppler.
    auto* again = carA->AddComponent<AudioListener>();
    Frames(1);
    EXPECT_EQ(audio_->activeListener(), again);
    EXPECT_NEAR(VoiceOf(*horn)->params.pitch, 1.0f, 1e-6f);
    EXPECT_GT(VoiceOf(*horn)->params.direction.x, 0.99f);
    // Disabling the newest hands back to the previous enabled one.
    again->SetEnabled(false);
    EXPECT_EQ(audio_->activeListener(), onB);
}

TEST_F(AudioSpatialTest, ListenerVolumeScalesEverySound) {
    auto* s = MakeSource("Music", Tone("music", 1.0f), {}, true);
    s->Play();
    AudioListener::SetVolume(0.25f);
    Frames(1);
    EXPECT_FLOAT_EQ(VoiceOf(*s)->params.gain, 0.25f);
    s->SetMute(true);
    Frames(1);
    EXPECT_EQ(null_->audibleVoiceCount(), 0);  // silent sounds hold no voice
    EXPECT_TRUE(s->isPlaying());
}

}  // namespace
}  // namespace engine::test
