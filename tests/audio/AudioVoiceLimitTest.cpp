#include "tests/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

class AudioVoiceLimitTest : public NullAudioTest {
protected:
    AudioVoiceLimitTest() : NullAudioTest(4) {}
};

TEST_F(AudioVoiceLimitTest, TheLoudestSoundsGetTheVoicesAndTheOthersPlayOnSilently) {
    std::vector<AudioSource*> loops;
    for (int i = 0; i < 6; ++i) {
        auto* s = MakeSource("Loop" + std::to_string(i), Tone("loop" + std::to_string(i), 1.0f), {}, true);
        s->SetVolume(0.1f * static_cast<float>(i + 1));
        s->Play();
        loops.push_back(s);
    }
    Frames(1);
    EXPECT_EQ(audio_->realVoiceCount(), 4);
    EXPECT_EQ(null_->CountPlaying("loop0"), 0);
    EXPECT_EQ(null_->CountPlaying("loop1"), 0);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(null_->CountPlaying("loop" + std::to_string(i)), 1) << i;
    for (auto* s : loops) EXPECT_TRUE(s->isPlaying());

    Frames(10);
    EXPECT_NEAR(loops[0]->time(), 10 * kDt, 1e-4f);  // silent, but its time runs

    // A voice frees up: the loudest waiting loop takes it, at the place it has reached.
    loops[5]->Stop();
    Frames(1);
    ASSERT_NE(VoiceOf(*loops[1]), nullptr);
    EXPECT_NEAR(VoiceOf(*loops[1])->time, 11 * kDt, 1e-4f);
    EXPECT_EQ(null_->CountPlaying("loop0"), 0);
}

TEST_F(AudioVoiceLimitTest, OneShotsThatFindNoVoiceAreDroppedTheOldestFirst) {
    auto* s = MakeSource("Impacts", nullptr);
    auto hit = Tone("hit", 1.0f);
    for (int i = 0; i < 4; ++i) s->PlayOneShot(hit);
    Frames(1);
    const std::uint64_t oldest = s->oneShots()[0]->serial;
    ASSERT_EQ(null_->CountPlaying("hit"), 4);

    // Asking for more never fails: two more at the same loudness push out the two oldest.
    s->PlayOneShot(hit);
    s->PlayOneShot(hit);
    Frames(1);
    EXPECT_EQ(null_->CountPlaying("hit"), 4);
    ASSERT_EQ(s->oneShotCount(), 4);
    for (const auto& p : s->oneShots()) {
        EXPECT_GT(p->serial, oldest + 1);
        EXPECT_GE(p->voice, 0);
    }

    // A quieter one than everything playing is the one dropped.
    s->PlayOneShot(hit, 0.1f);
    Frames(1);
    EXPECT_EQ(s->oneShotCount(), 4);
    for (const auto& p : s->oneShots()) EXPECT_FLOAT_EQ(p->volumeScale, 1.0f);
}

TEST_F(AudioVoiceLimitTest, ManySourcesAtOnceStayWithinTheVoicePool) {
    auto clip = Tone("crowd", 0.5f);
    for (int i = 0; i < 50; ++i) {
        auto* s = MakeSource("S" + std::to_string(i), clip, {static_cast<float>(i), 0, 0}, i % 2 == 0);
        s->SetSpatialBlend(1.0f);
        s->Play();
        s->PlayOneShot(clip, 0.5f);
    }
    MakeListener("Ears");
    for (int f = 0; f < 40; ++f) {
        Frames(1);
        ASSERT_LE(null_->audibleVoiceCount(), 4);
        ASSERT_EQ(audio_->realVoiceCount(), null_->audibleVoiceCount());
    }
    // The nearest (loudest) sources hold the voices.
    EXPECT_EQ(audio_->realVoiceCount(), 4);
}

}  // namespace
}  // namespace engine::test
