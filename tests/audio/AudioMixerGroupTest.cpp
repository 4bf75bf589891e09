// The player's volume groups: every source sounds at its own volume × the master gain × its group's
// gain, read by the voice the null backend is handed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/ActivationBatch.h"
#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/SceneManager.h"
#include "tests/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

class AudioMixerGroupTest : public NullAudioTest {};

TEST_F(AudioMixerGroupTest, GroupGainsScaleEachSourceWithTheMasterOnTop) {
    MakeListener("Ears");
    struct Case {
        AudioMixerGroup group;
        float volume;
    };
    const Case cases[] = {{AudioMixerGroup::Master, 0.8f},
                          {AudioMixerGroup::Engine, 1.0f},
                          {AudioMixerGroup::Effects, 0.5f},
                          {AudioMixerGroup::UI, 1.0f}};
    std::vector<AudioSource*> sources;
    // Sources are pushed in the order of the cases, so index i means the same group in both arrays
    // below. All four clips are named t, so a voice has to be found through its source and not by
    // clip name. The clips loop, so the muted one cannot run out before its group is turned up
    // again.
    for (const Case& c : cases) {
        AudioSource* s = MakeSource("Source" + std::to_string(static_cast<int>(c.group)), Tone("t", 2.0f), {}, true);
        s->SetMixerGroup(c.group);
        s->SetVolume(c.volume);
        s->Play();
        sources.push_back(s);
    }
    Frames(2);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        ASSERT_NE(VoiceOf(*sources[i]), nullptr);
        EXPECT_FLOAT_EQ(VoiceOf(*sources[i])->params.gain, cases[i].volume) << "all groups start at full";
    }

    // With the master at 0.5 the expected gains are 0.8 × 0.5 = 0.4 for Master, 1 × 0.5 × 0.4 =
    // 0.2 for Engine, 0 for Effects and 1 × 0.5 × 1 = 0.5 for UI. A Master source takes the master
    // gain once; taking it again as its group's gain would give 0.2.
    audio_->SetGroupGain(AudioMixerGroup::Master, 0.5f);
    audio_->SetGroupGain(AudioMixerGroup::Engine, 0.4f);
    audio_->SetGroupGain(AudioMixerGroup::Effects, 0.0f);
    audio_->SetGroupGain(AudioMixerGroup::UI, 2.0f);  // held at 1
    Frames(1);
    EXPECT_FLOAT_EQ(VoiceOf(*sources[0])->params.gain, 0.8f * 0.5f) << "Master follows the master gain alone";
    EXPECT_FLOAT_EQ(VoiceOf(*sources[1])->params.gain, 1.0f * 0.5f * 0.4f);
    EXPECT_EQ(VoiceOf(*sources[2]), nullptr) << "a muted group gives its voice up";
    EXPECT_TRUE(sources[2]->isPlaying()) << "and plays on silently";
    EXPECT_FLOAT_EQ(VoiceOf(*sources[3])->params.gain, 0.5f);
    EXPECT_FLOAT_EQ(audio_->groupGain(AudioMixerGroup::UI), 1.0f);

    audio_->SetGroupGain(AudioMixerGroup::Effects, 1.0f);
    // One frame is enough to get a voice back, at 0.5 volume × 0.5 master × 1 group = 0.25.
    Frames(1);
    ASSERT_NE(VoiceOf(*sources[2]), nullptr) << "turned up again, it comes back";
    EXPECT_FLOAT_EQ(VoiceOf(*sources[2])->params.gain, 0.5f * 0.5f);
}

TEST_F(AudioMixerGroupTest, SourcesAreEffectsUnlessTheFileNamesTheirGroup) {
    Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
    Assets::Clear();
    DataErrors errors;
    ActivationBatch batch;
    ObjectBuilder builder("test.json", errors);
    // The two sources differ only in mixerGroup: the first leaves it out and must come back as
    // Effects. Neither starts a sound, as playOnAwake is off.
    GameObject* go = builder.Build(nlohmann::json::parse(R"({"name": "Car", "components": [
        {"type": "AudioSource", "playOnAwake": false},
        {"type": "AudioSource", "playOnAwake": false, "mixerGroup": "Engine"}]})"),
                                   "", &SceneManager::GetActiveScene(), nullptr);
    // Both checks end the test on failure, because go is dereferenced right after them.
    ASSERT_TRUE(builder.ResolveReferences()) << errors.ToString();
    ASSERT_TRUE(errors.empty()) << errors.ToString();
    auto sources = go->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->mixerGroup(), AudioMixerGroup::Effects);
    EXPECT_EQ(sources[1]->mixerGroup(), AudioMixerGroup::Engine);
    Assets::Clear();
}

}  // namespace
}  // namespace engine::test
