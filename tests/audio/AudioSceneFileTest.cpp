/*
 * Builds game objects from JSON text and checks that their audio components carry the file's
 * values, start by themselves and report a clip that cannot be found. Each test passes its own
 * DataErrors to the fixture's Build, which turns the outcome into a pointer or null. The asset
 * cache is cleared around each test, so clips loaded by one are not there for the next.
 */
#include "engine/core/ActivationBatch.h"
#include "engine/core/Assets.h"
#include "engine/core/LogCapture.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/SceneManager.h"
#include "tests/audio/AudioTestSupport.h"

namespace engine::test {
namespace {

class AudioSceneFileTest : public NullAudioTest {
protected:
    void SetUp() override {
        Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        Assets::Clear();
    }
    void TearDown() override { Assets::Clear(); }

    // Returns the root only if errors is empty at the end, so the caller must pass in an empty
    // one. When references do not resolve, what was built is destroyed again.
    GameObject* Build(const char* json, DataErrors& errors) {
        ActivationBatch batch;
        ObjectBuilder builder("test.json", errors);
        GameObject* go =
            builder.Build(nlohmann::json::parse(json), "", &SceneManager::GetActiveScene(), nullptr);
        if (!builder.ResolveReferences())
            builder.DestroyBuilt();
        return errors.empty() ? go : nullptr;
    }
};

TEST_F(AudioSceneFileTest, ASourceAndListenerComeFromAFileAndPlayOnAwake) {
    DataErrors errors;
    GameObject* car = Build(R"({"name": "Car", "components": [
        {"type": "AudioListener"},
        {"type": "AudioSource", "clip": "sounds/test_tone", "loop": true, "volume": 0.5,
         "spatialBlend": 1, "minDistance": 3, "maxDistance": 80, "dopplerLevel": 0.5,
         "ignoreListenerPause": true}]})",
                            errors);
    ASSERT_NE(car, nullptr) << errors.ToString();
    auto* s = car->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->clip(), nullptr);
    EXPECT_EQ(s->clip()->name(), "sounds/test_tone");
    EXPECT_TRUE(s->loop());
    EXPECT_FLOAT_EQ(s->minDistance(), 3.0f);
    EXPECT_FLOAT_EQ(s->maxDistance(), 80.0f);
    EXPECT_FLOAT_EQ(s->dopplerLevel(), 0.5f);
    EXPECT_TRUE(s->ignoreListenerPause());
    EXPECT_TRUE(car->GetComponent<AudioListener>()->isActiveListener());
    Frames(1);
    EXPECT_EQ(null_->CountPlaying("sounds/test_tone"), 1);
    // The source is fully 3D, but it sits on the listener's own object: distance 0 is inside
    // minDistance 3, so nothing is lost and the gain is the file's volume, 0.5.
    EXPECT_FLOAT_EQ(null_->FindPlaying("sounds/test_tone")->params.gain, 0.5f);
}

TEST_F(AudioSceneFileTest, AMissingClipFailsTheLoadWithItsName) {
    LogCapture log;
    DataErrors errors;
    EXPECT_EQ(
        Build(R"({"name": "Car", "components": [{"type": "AudioSource", "clip": "sounds/nope"}]})", errors),
        nullptr);
    EXPECT_NE(errors.ToString().find("sounds/nope"), std::string::npos) << errors.ToString();
}

}  // namespace
}  // namespace engine::test
