/*
 * Checks the life of a source on the null backend: starting, ending, looping, pausing, seeking and
 * giving its voice back. Calls on the source change isPlaying at once, while voices are handed out
 * when a frame runs, so the tests step frames before they look for one. The frame that starts a
 * sound adds no play time: after n frames a clip at pitch 1 stands at (n − 1) × 20 ms. Several
 * expected values below rest on that count.
 */
#include "engine/core/LogCapture.h"
#include "engine/core/Time.h"
#include "tests/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

using AudioSourceTest = NullAudioTest;

TEST_F(AudioSourceTest, PlayRunsTheClipOnAVoiceAndStopFreesIt) {
    auto* s = MakeSource("Horn", Tone("horn", 1.0f));
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    ASSERT_NE(VoiceOf(*s), nullptr);
    EXPECT_EQ(null_->CountPlaying("horn"), 1);
    EXPECT_FLOAT_EQ(VoiceOf(*s)->params.gain, 1.0f);
    Frames(10);
    // Eleven frames have run, but the first only started the voice, so the time is 10 × 0.02 = 0.2
    // s.
    EXPECT_NEAR(s->time(), 10 * kDt, 1e-4f);

    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    // Stop silences the backend at once, with no frame in between; the system's own voice count is
    // read after the next frame.
    EXPECT_EQ(null_->audibleVoiceCount(), 0);
    Frames(1);
    EXPECT_EQ(audio_->realVoiceCount(), 0);
}

// A sound meant to play without a clip is reported once per source, not passed over in silence.
TEST_F(AudioSourceTest, PlayWithoutAClipSaysSoOnce) {
    auto* s = MakeSource("Jingle", nullptr);
    LogCapture log;
    s->Play();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    // The whole list is compared, so a second message from the second Play would fail here.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"[Jingle] AudioSource: Play without a clip"});
}

TEST_F(AudioSourceTest, AClipEndsByItselfUnlessItLoops) {
    auto* once = MakeSource("Once", Tone("once", 0.1f));
    auto* looped = MakeSource("Looped", Tone("looped", 0.1f), {}, true);
    once->Play();
    looped->Play();
    Frames(12);  // 0.22 s of play after the start frame: past the end twice
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(null_->CountPlaying("once"), 0);
    ASSERT_TRUE(looped->isPlaying());
    EXPECT_GE(looped->time(), 0.0f);
    EXPECT_LT(looped->time(), 0.1f);
    // 0.22 s of play less two full passes of 0.1 s leaves 0.02 s.
    EXPECT_NEAR(looped->time(), 0.02f, 1e-3f);
}

TEST_F(AudioSourceTest, ALoopWithLoopPointsWrapsInsideThem) {
    // 1 s at 8 kHz, loop from 0.5 s to 0.75 s: the intro plays once, then the loop repeats.
    auto* s = MakeSource("Engine", Tone("engine", 1.0f, 440.0f, 8000, 4000, 6000), {}, true);
    s->Play();
    Frames(1 + 40);  // 0.8 s in
    // The time past the loop start is 0.8 − 0.5 = 0.3 s, which wraps once in the 0.25 s loop: 0.5
    // + 0.05 = 0.55 s. Wrapping to the clip's start instead would leave it at 0.8 s, as the clip
    // is 1 s long.
    EXPECT_NEAR(s->time(), 0.55f, 1e-3f);
    Frames(50);  // 1.8 s in: 0.5 + (1.3 mod 0.25)
    EXPECT_NEAR(s->time(), 0.55f, 1e-3f);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheClip) {
    auto bang = Tone("bang", 0.2f);
    auto* s = MakeSource("Effects", Tone("idle", 1.0f), {}, true);
    s->SetVolume(0.8f);
    s->Play();
    s->PlayOneShot(bang, 0.5f);
    Frames(5);  // 0.08 s into the first bang
    s->PlayOneShot(bang, 1.0f);
    Frames(1);
    EXPECT_EQ(null_->CountPlaying("bang"), 2);
    EXPECT_EQ(null_->CountPlaying("idle"), 1);
    ASSERT_EQ(s->oneShotCount(), 2);
    // Both one-shots share the name bang, so each is looked up by its voice index. The gain is the
    // source's volume times the one-shot's own scale: 0.8 × 0.5 = 0.4, then 0.8 × 1 = 0.8.
    EXPECT_FLOAT_EQ(null_->voices()[s->oneShots()[0]->voice].params.gain, 0.4f);
    EXPECT_FLOAT_EQ(null_->voices()[s->oneShots()[1]->voice].params.gain, 0.8f);
    // The source's loop setting applies to its main clip only; a looping one-shot would never end.
    EXPECT_FALSE(null_->voices()[s->oneShots()[0]->voice].params.loop);

    // After these frames the first bang has had 11 × 0.02 = 0.22 s, more than its 0.2 s, and the
    // second, started five frames later, 0.12 s.
    Frames(6);  // the first bang has ended, the second has not
    EXPECT_EQ(null_->CountPlaying("bang"), 1);
    Frames(6);
    EXPECT_EQ(null_->CountPlaying("bang"), 0);
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_TRUE(s->isPlaying());  // the looping clip goes on
}

TEST_F(AudioSourceTest, OneShotsAloneCountAsPlayingAndStopEndsThem) {
    auto* s = MakeSource("Effects", nullptr);
    s->PlayOneShot(Tone("knock", 1.0f));
    // A one-shot needs no main clip, and it counts as playing before a frame has given it a voice.
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_EQ(null_->CountPlaying("knock"), 1);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(null_->CountPlaying("knock"), 0);
}

TEST_F(AudioSourceTest, PauseHoldsTimeAndUnPauseCarriesOn) {
    auto* s = MakeSource("Radio", Tone("radio", 2.0f));
    s->Play();
    Frames(11);
    const float held = s->time();
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Frames(10);
    EXPECT_FLOAT_EQ(s->time(), held);
    EXPECT_EQ(null_->audibleVoiceCount(), 0);
    s->UnPause();
    Frames(1);
    ASSERT_NE(VoiceOf(*s), nullptr);
    // The pause gave the voice up, so the one handed out now must start at the held place. Its
    // first frame adds no time, which is why it equals held exactly.
    EXPECT_NEAR(VoiceOf(*s)->time, held, 1e-5f);
    Frames(5);
    EXPECT_NEAR(s->time(), held + 5 * kDt, 1e-4f);
}

TEST_F(AudioSourceTest, ATimeScaleOfZeroPausesGameSoundsButNotTheOnesThatOptOut) {
    auto* game = MakeSource("Engine", Tone("engine", 2.0f), {}, true);
    auto* ui = MakeSource("Click", Tone("click", 2.0f), {}, true);
    ui->SetIgnoreListenerPause(true);
    game->Play();
    ui->Play();
    Frames(6);

    Time::SetTimeScale(0.0f);
    Frames(1);  // the frame in which the pause began still sounded
    const float gameAt = game->time(), uiAt = ui->time();
    Frames(10);
    EXPECT_TRUE(game->isPlaying());  // paused by the game, not stopped
    EXPECT_FLOAT_EQ(game->time(), gameAt);
    EXPECT_EQ(null_->CountPlaying("engine"), 0);
    // The opted-out sound gains the full 10 × 0.02 s while the time scale is 0, so its clock
    // follows unscaled frame time.
    EXPECT_NEAR(ui->time(), uiAt + 10 * kDt, 1e-4f);
    EXPECT_EQ(null_->CountPlaying("click"), 1);

    Time::SetTimeScale(1.0f);
    Frames(2);
    EXPECT_EQ(null_->CountPlaying("engine"), 1);
    // Being past gameAt shows that the sound carried on; a restart from 0 could not get that far
    // in two frames.
    EXPECT_GT(game->time(), gameAt);

    // The pause is static and applies without a listener in the scene: this test creates none. It
    // is lifted again at the end.
    AudioListener::SetPause(true);  // the same through the listener
    Frames(2);
    EXPECT_EQ(null_->CountPlaying("engine"), 0);
    EXPECT_EQ(null_->CountPlaying("click"), 1);
    AudioListener::SetPause(false);
}

TEST_F(AudioSourceTest, DeactivatingTheObjectOrDisablingTheSourceStopsIt) {
    GameObject* car = GameObject::Create("Car");
    auto* s = MakeSource("Engine", Tone("engine", 1.0f), {}, true);
    // The source hangs under the car, so SetActive on the parent has to reach it through the
    // hierarchy.
    s->transform()->SetParent(car->transform());
    s->SetPlayOnAwake(true);
    s->Play();
    Frames(2);
    ASSERT_EQ(null_->CountPlaying("engine"), 1);

    car->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(null_->CountPlaying("engine"), 0);
    // Both calls are dropped and not kept for later.
    s->Play();  // a source on an inactive object cannot play
    s->PlayOneShot(Tone("x", 1.0f));
    EXPECT_FALSE(s->isPlaying());
    Frames(2);
    EXPECT_EQ(null_->audibleVoiceCount(), 0);

    car->SetActive(true);  // playOnAwake starts it again
    Frames(1);
    EXPECT_EQ(null_->CountPlaying("engine"), 1);

    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(null_->CountPlaying("engine"), 0);
}

TEST_F(AudioSourceTest, DestroyingAPlayingSourceFreesItsVoice) {
    auto* s = MakeSource("Engine", Tone("engine", 1.0f), {}, true);
    s->Play();
    Frames(1);
    ASSERT_EQ(audio_->realVoiceCount(), 1);
    Destroy(s->gameObject());
    Frames(2);
    EXPECT_EQ(audio_->realVoiceCount(), 0);
    EXPECT_EQ(null_->audibleVoiceCount(), 0);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOldOne) {
    auto* s = MakeSource("Wheels", Tone("asphalt", 1.0f), {}, true);
    s->Play();
    Frames(1);
    s->SetClip(Tone("gravel", 1.0f));
    // Setting a new clip stops playback and does not start the new one, so Play is needed again.
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    Frames(1);
    EXPECT_EQ(null_->CountPlaying("asphalt"), 0);
    EXPECT_EQ(null_->CountPlaying("gravel"), 1);
}

TEST_F(AudioSourceTest, SetTimeMovesAPlayingVoice) {
    auto* s = MakeSource("Song", Tone("song", 2.0f));
    s->Play();
    Frames(2);
    s->SetTime(1.5f);
    Frames(1);
    ASSERT_NE(VoiceOf(*s), nullptr);
    EXPECT_NEAR(VoiceOf(*s)->time, 1.5f, 1e-5f);
    // The frame that applies the seek adds no time, so the voice and the source both stand at
    // exactly 1.5 s.
    EXPECT_NEAR(s->time(), 1.5f, 1e-5f);

    // Without a voice (muted) the new place holds too, and time runs on from it.
    s->SetMute(true);
    Frames(1);
    s->SetTime(0.5f);
    Frames(3);
    EXPECT_EQ(VoiceOf(*s), nullptr);
    // Of the three frames the first takes up the new place and two advance it: 0.5 + 0.04 = 0.54
    // s.
    EXPECT_NEAR(s->time(), 0.5f + 2 * kDt, 1e-4f);
}

TEST_F(AudioSourceTest, PitchZeroHoldsTheSoundStillAndSilent) {
    auto* s = MakeSource("Engine", Tone("engine", 1.0f), {}, true);
    s->SetPitch(0.0f);
    s->Play();
    Frames(5);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(null_->audibleVoiceCount(), 0);
    s->SetPitch(1.5f);  // the engine starts
    Frames(3);
    ASSERT_NE(VoiceOf(*s), nullptr);
    EXPECT_FLOAT_EQ(VoiceOf(*s)->params.pitch, 1.5f);
    // One frame starts the voice and two advance it at pitch 1.5: 2 × 1.5 × 0.02 = 0.06 s of the
    // clip.
    EXPECT_NEAR(s->time(), 2 * 1.5f * kDt, 1e-4f);
}

TEST_F(AudioSourceTest, PlayClipAtPointPlaysIn3DAndCleansUpAfterTheSound) {
    MakeListener("Ears");
    auto* s = AudioSource::PlayClipAtPoint(Tone("glass", 0.1f), {4, 0, 0}, 0.8f);
    ASSERT_NE(s, nullptr);
    // The object is destroyed once the sound is over, so a Ref is kept, which then tests false; s
    // must not be used after that.
    Ref<GameObject> go(s->gameObject());
    Frames(1);
    const auto* v = null_->FindPlaying("glass");
    ASSERT_NE(v, nullptr);
    // At 4 m with a minDistance of 1 m a quarter of the level is left: 0.8 / 4 = 0.2.
    EXPECT_FLOAT_EQ(v->params.gain, 0.8f * 1.0f / 4.0f);
    EXPECT_GT(v->params.direction.x, 0.99f);
    Frames(10);
    EXPECT_EQ(null_->CountPlaying("glass"), 0);
    EXPECT_FALSE(go);
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, {}), nullptr);
}

}  // namespace
}  // namespace engine::test
