// The settings screen's logic on the shipped template, headless: rebinding moves a command and
// outlives a restart, conflicts and reserved keys are refused, the pad slots, clearing and resetting,
// a broken saved map, the volumes on the mixer and the gearbox of the car being driven.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Template.h"
#include "engine/input/InputSystem.h"
#include "engine/input/UserInputMap.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/foundation/PlayerSettings.h"
#include "src/game/KeyBindings.h"
#include "src/game/SettingsScreen.h"
#include "src/player/CarControllerInput.h"
#include "src/player/PlayerController.h"
#include "tests/src/player/PlayerTestSupport.h"
#include "tests/support/TempDir.h"

namespace curbside::testing {
namespace {

using engine::KeyCode;
using Result = SettingsScreen::Result;

// Rows of the shipped list, by their place in it.
constexpr int kSteerLeft = 0, kThrottle = 2, kBrake = 3, kLights = 8, kLeftSignal = 9, kLeanForward = 17;

// Stands on its own instead of using PlayerTest, because a restart has to throw the engine away
// and build a new one in the middle of a test. Preferences and the key map go to a temporary
// directory, which stays the same across such a restart.
class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir_ = testsupport::UniqueTempPath("curbside-settings");
        std::filesystem::remove_all(dataDir_);
        // Has to come before Start, which reads the preferences and the saved bindings from this
        // directory.
        engine::PlayerPrefs::SetDataDirectory(dataDir_);
        PlayerSettings::ReloadUnits();
        Start();
    }
    void TearDown() override {
        // The engine goes first, so nothing still works with the files when the directory is
        // removed. The units are reloaded last, so that no value from this test's preferences is
        // carried into the next one.
        engine_.reset();
        std::filesystem::remove_all(dataDir_);
        PlayerSettings::ReloadUnits();
    }
    // A fresh run of the game: engine, input (reading the saved bindings), audio, the screen.
    void Start() {
        // Without this, the assignment below would construct the new engine while the old one is
        // still alive. From here until they are set again, input_, audio_ and screen_ point to
        // destroyed objects, and pointers a test took from them earlier stay invalid.
        engine_.reset();
        engine::Assets::SetContentRoot(CURBSIDE_SOURCE_DIR "/content");
        engine::Assets::Clear();
        // Reads the preferences from disk again, so a value seen after a restart was really saved
        // and not just kept in memory.
        engine::PlayerPrefs::Reload();
        engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
        input_ = &engine::InstallInputAndInterface(*engine_);
        audio_ = &engine_->AddSubsystem<engine::AudioSystem>(std::make_unique<engine::NullAudioBackend>());
        // Needs the audio system added in the line above, since the stored volumes go to its
        // mixer.
        PlayerSettings::ApplyVolumes();
        engine::DataErrors errors;
        auto t = engine::Template::Load(SettingsScreen::kTemplate, errors);
        // A failed ASSERT only leaves Start. After SetUp gtest then skips the test body, but a
        // test that calls Start itself goes on to its next line.
        ASSERT_TRUE(t) << errors.ToString();
        engine::GameObject* go = engine::Instantiate(*t);
        ASSERT_NE(go, nullptr);
        screen_ = go->GetComponent<SettingsScreen>();
        ASSERT_NE(screen_, nullptr);
        // Gives the screen its first frame before a test opens it.
        engine_->RunFrames(1);
    }
    // Looks the axis up on each call, so a check after a rebind or a restart sees the map in
    // force. The flag selects the keys of the axis's negative side.
    const std::vector<KeyCode>& Keys(const char* axis, bool negative = false) const {
        const engine::InputAxisConfig* a = input_->inputMap().Find(axis);
        EXPECT_NE(a, nullptr) << axis;
        return negative ? a->negative : a->positive;
    }
    static bool Has(const std::vector<KeyCode>& keys, KeyCode k) {
        return std::find(keys.begin(), keys.end(), k) != keys.end();
    }
    // Bindings are saved in this file. The tests take its presence as the sign that something was
    // saved, and its absence as the shipped map being in use.
    std::filesystem::path UserMap() const { return dataDir_ / "input.json"; }
    // A file that cannot be opened gives an empty string and no failure, so a test that cares
    // checks for the file separately.
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::InputSystem* input_ = nullptr;
    engine::AudioSystem* audio_ = nullptr;
    SettingsScreen* screen_ = nullptr;
    std::filesystem::path dataDir_;
};

TEST_F(SettingsScreenTest, TheListHoldsTheShippedKeys) {
    screen_->Open();
    EXPECT_TRUE(screen_->Panel->activeSelf());
    const auto& rows = KeyBindings::Rows();
    EXPECT_EQ(rows[kThrottle].label, "Throttle");
    EXPECT_EQ(screen_->SlotText(kThrottle, BindingSlot::Key1), "Up Arrow");
    EXPECT_EQ(screen_->SlotText(kThrottle, BindingSlot::Key2), "W");
    EXPECT_EQ(screen_->SlotText(kThrottle, BindingSlot::Pad), "Right Trigger");
    EXPECT_EQ(screen_->SlotText(kLights, BindingSlot::Pad), "Pad 9");
    // A dash marks a slot with nothing bound to it.
    EXPECT_EQ(screen_->SlotText(kLeftSignal, BindingSlot::Key2), "-");
    EXPECT_EQ(screen_->SlotText(14, BindingSlot::Key1), "F2");
    EXPECT_EQ(screen_->SlotText(kLeanForward, BindingSlot::Key1), "Keypad 8");
    // Every line of the list was made and shows its command.
    engine::Transform* lineAt = screen_->transform()->Find("Screen/Window/Row_9");
    // The number in the object's name is the row's place in the list: Row_9 is kLeftSignal, so the
    // label and the key Q below must match that row.
    ASSERT_NE(lineAt, nullptr);
    engine::GameObject* line = lineAt->gameObject();
    EXPECT_EQ(line->transform()->Find("Label")->gameObject()->GetComponent<engine::Text>()->text(), "Left signal");
    EXPECT_EQ(line->transform()->Find("Key1/Label")->gameObject()->GetComponent<engine::Text>()->text(), "Q");
}

TEST_F(SettingsScreenTest, APressedKeyMovesTheCommandAndOutlivesARestart) {
    screen_->Open();
    screen_->BeginRebind(kThrottle, BindingSlot::Key2);
    EXPECT_TRUE(screen_->Prompt->activeSelf());
    // The key goes through the input system and a frame here, where other tests hand it straight
    // to OfferKey. This covers the screen's own polling while it waits.
    input_->TapKey(KeyCode::I);  // "press the new key"
    engine_->RunFrames(1);
    EXPECT_FALSE(screen_->IsWaitingForKey());
    EXPECT_FALSE(screen_->Prompt->activeSelf());
    EXPECT_TRUE(Has(Keys("Acceleration"), KeyCode::I));
    EXPECT_FALSE(Has(Keys("Acceleration"), KeyCode::W)) << "moved, not added";
    EXPECT_TRUE(Has(Keys("Acceleration"), KeyCode::UpArrow)) << "the other slot stays";
    // One command is held on two axes, "Acceleration" and "Vertical". A rebind that changed one
    // alone would leave the old key working in the other mode.
    EXPECT_TRUE(Has(Keys("Vertical"), KeyCode::I)) << "both polling modes move together";
    EXPECT_EQ(screen_->SlotText(kThrottle, BindingSlot::Key2), "I");

    input_->PressKey(KeyCode::I);
    // Ten frames of 0.02 s give the axis 0.2 s to pass 0.5.
    engine_->RunFrames(10);
    EXPECT_GT(input_->GetAxis("Acceleration"), 0.5f) << "the new key drives at once";
    input_->ReleaseKey(KeyCode::I);

    ASSERT_TRUE(std::filesystem::exists(UserMap()));
    const std::string shipped = Read(CURBSIDE_SOURCE_DIR "/content/input.json");
    Start();
    EXPECT_TRUE(Has(Keys("Acceleration"), KeyCode::I)) << "the next start reads the saved keys";
    EXPECT_FALSE(Has(Keys("Acceleration"), KeyCode::W));
    EXPECT_EQ(Read(CURBSIDE_SOURCE_DIR "/content/input.json"), shipped) << "the shipped map is never written";
}

TEST_F(SettingsScreenTest, ConflictsAndReservedKeysAreRefusedAndTheScreenSaysWhy) {
    screen_->Open();
    // The whole map as text, so that the comparison at the end notices a change to any axis and
    // not just to the rows tried here.
    const std::string before = input_->inputMap().ToJson();
    // Refused is for a key that suits the slot but is taken or reserved; the command's own other
    // slot counts as taken too, as Up Arrow shows. Ignored is for input of the wrong kind: a pad
    // button in a keyboard slot, a keyboard key in a pad slot, or a button where the throttle
    // takes a trigger or stick.
    const struct {
        int row;
        BindingSlot slot;
        KeyCode key;
        Result result;
        const char* says;  // part of the status line
    } cases[] = {
        {kThrottle, BindingSlot::Key2, KeyCode::Q, Result::Refused, "Q is already bound to Left signal"},
        {kThrottle, BindingSlot::Key2, KeyCode::S, Result::Refused, "already bound to Brake / reverse"},
        {kThrottle, BindingSlot::Key2, KeyCode::UpArrow, Result::Refused, "already bound to Throttle"},
        {kSteerLeft, BindingSlot::Key1, KeyCode::D, Result::Refused, "already bound to Steer right"},
        {kThrottle, BindingSlot::Key1, KeyCode::F11, Result::Refused, "kept for the game"},
        {kThrottle, BindingSlot::Key1, KeyCode::N, Result::Refused, "kept for the game"},
        {kLights, BindingSlot::Pad, KeyCode::JoystickButton3, Result::Refused, "Pad 3 is already bound to Enter / exit"},
        {kLights, BindingSlot::Pad, KeyCode::JoystickButton12, Result::Refused, "kept for the game"},
        {kLights, BindingSlot::Key1, KeyCode::JoystickButton7, Result::Ignored, ""},
        {kLights, BindingSlot::Pad, KeyCode::K, Result::Ignored, ""},
        {kThrottle, BindingSlot::Pad, KeyCode::JoystickButton7, Result::Ignored, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        screen_->BeginRebind(c.row, c.slot);
        EXPECT_EQ(screen_->OfferKey(c.key), c.result);
        // Neither answer ends the prompt; the player can go on trying other keys.
        EXPECT_TRUE(screen_->IsWaitingForKey()) << "still waiting for a key that fits";
        EXPECT_NE(screen_->StatusLine().find(c.says), std::string::npos) << screen_->StatusLine();
        // Ends the prompt without a change, so that each case starts from the same state.
        EXPECT_EQ(screen_->OfferKey(KeyCode::Escape), Result::Cancelled);
    }
    EXPECT_EQ(input_->inputMap().ToJson(), before) << "nothing moved";
    EXPECT_FALSE(std::filesystem::exists(UserMap())) << "nothing saved";
}

TEST_F(SettingsScreenTest, PadButtonsAndSticksBindInTheGamepadSlot) {
    screen_->Open();
    screen_->BeginRebind(kLights, BindingSlot::Pad);
    // Button 7 is free, so it replaces the shipped button 9. Only the pad slot changes; the
    // keyboard key L belongs to another slot.
    EXPECT_EQ(screen_->OfferKey(KeyCode::JoystickButton7), Result::Bound);
    EXPECT_TRUE(Has(Keys("SwitchLights"), KeyCode::JoystickButton7));
    EXPECT_FALSE(Has(Keys("SwitchLights"), KeyCode::JoystickButton9));
    EXPECT_TRUE(Has(Keys("SwitchLights"), KeyCode::L)) << "the keyboard key stays";

    screen_->BeginRebind(kThrottle, BindingSlot::Pad);
    // Sticks and triggers get the same conflict check as keys. Both refusals leave the prompt
    // open, and the stick moved below answers that same prompt.
    EXPECT_EQ(screen_->OfferPadAxis(engine::GamepadAxis::LeftTrigger), Result::Refused);
    EXPECT_NE(screen_->StatusLine().find("Brake / reverse"), std::string::npos);
    EXPECT_EQ(screen_->OfferPadAxis(engine::GamepadAxis::RightStickY), Result::Refused) << "Lean uses it";
    // Moving a stick while the screen waits is how the player chooses it.
    input_->AddGamepad(1, "Pad");
    input_->SetGamepadAxis(1, engine::GamepadAxis::RightStickX, 0.9f);
    engine_->RunFrames(1);
    EXPECT_FALSE(screen_->IsWaitingForKey());
    ASSERT_NE(input_->inputMap().Find("Acceleration"), nullptr);
    // The list must hold exactly this one axis: the new stick replaces the right trigger and is
    // not added to it.
    EXPECT_EQ(input_->inputMap().Find("Acceleration")->gamepadAxes,
              std::vector<engine::GamepadAxis>{engine::GamepadAxis::RightStickX});
    EXPECT_EQ(screen_->SlotText(kThrottle, BindingSlot::Pad), "Right Stick X");

    // Both steering lines share one stick: choosing it for one is no conflict with the other.
    input_->SetGamepadAxis(1, engine::GamepadAxis::RightStickX, 0.0f);
    // The stick is back at rest before this prompt opens; held at 0.9, it could be taken for the
    // player's next choice.
    screen_->BeginRebind(kSteerLeft, BindingSlot::Pad);
    EXPECT_EQ(screen_->OfferPadAxis(engine::GamepadAxis::LeftStickX), Result::Bound);
    screen_->BeginRebind(kLeanForward, BindingSlot::Pad);
    // The sharing is limited to the two directions of steering. For any other command, a stick in
    // use is a conflict, as here for leaning.
    EXPECT_EQ(screen_->OfferPadAxis(engine::GamepadAxis::LeftStickX), Result::Refused);
}

TEST_F(SettingsScreenTest, DeleteEmptiesASlotAndResetBringsBackTheShippedMap) {
    screen_->Open();
    screen_->BeginRebind(kThrottle, BindingSlot::Key2);
    // Delete is not bound as a key. It empties the waiting slot and ends the prompt, and the
    // change is saved like any other.
    EXPECT_EQ(screen_->OfferKey(KeyCode::Delete), Result::Cleared);
    EXPECT_FALSE(Has(Keys("Acceleration"), KeyCode::W));
    EXPECT_EQ(screen_->SlotText(kThrottle, BindingSlot::Key2), "-");
    EXPECT_TRUE(std::filesystem::exists(UserMap()));

    // Resetting removes the saved file instead of writing the shipped map into it, so the next
    // start reads the shipped map directly.
    screen_->ResetKeys();
    EXPECT_TRUE(Has(Keys("Acceleration"), KeyCode::W));
    EXPECT_EQ(input_->inputMap().ToJson(), engine::InputMap::Defaults().ToJson());
    EXPECT_FALSE(std::filesystem::exists(UserMap())) << "the shipped map is the default again";
}

TEST_F(SettingsScreenTest, ABrokenSavedMapIsReportedAndKeptUntilNewKeysAreSaved) {
    // SetUp removed the directory, and an output stream does not create missing directories. The
    // stream below is a temporary, so the file is written and closed before Start reads it.
    std::filesystem::create_directories(dataDir_);
    { std::ofstream(UserMap()) << R"({"axes": [ {"name": "NextGear", "positive": ["Shifty"]} ]})"; }
    {
        // Opened before Start, because the saved map is read and the error reported during
        // start-up.
        engine::LogCapture log;
        Start();
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("unknown key \"Shifty\""), std::string::npos) << log.errors()[0];
    }
    // One unknown key name rejects the whole file. Nothing of it is merged, so NextGear keeps its
    // shipped keys too.
    EXPECT_EQ(input_->inputMap().ToJson(), engine::InputMap::Defaults().ToJson()) << "the shipped map, whole";
    // A few idle frames would reveal a screen that saves without being asked. The player's broken
    // file must stay as it is until there is something new to write.
    engine_->RunFrames(5);
    EXPECT_NE(Read(UserMap()).find("Shifty"), std::string::npos) << "not overwritten by itself";

    screen_->Open();
    screen_->BeginRebind(kLeftSignal, BindingSlot::Key2);
    // The first successful binding writes a complete map over the broken file. Z is free, and this
    // slot was empty in the shipped map.
    EXPECT_EQ(screen_->OfferKey(KeyCode::Z), Result::Bound);
    engine::InputMap saved;
    std::string error;
    // Reads the file back with the engine's own loader, so the saved map must be both well formed
    // and equal to the one in use.
    EXPECT_TRUE(engine::InputMap::LoadFile(UserMap().string(), saved, error)) << error;
    EXPECT_EQ(saved.ToJson(), input_->inputMap().ToJson());
}

TEST_F(SettingsScreenTest, VolumesScaleTheMixerAtOnceAndAreKept) {
    screen_->Open();
    // Index 0 is the master volume and index 1 the engine volume, as the checks below use them.
    ASSERT_EQ(screen_->VolumeSliders.size(), 4u);
    EXPECT_FLOAT_EQ(screen_->VolumeSliders[0]->value(), 100.0f);
    // Two ways to the same result: this one goes through the slider, and the next calls SetVolume
    // directly. Both take percent, and the mixer gets a fraction.
    screen_->VolumeSliders[0]->SetValue(25.0f);  // as a drag on the master bar leaves it
    screen_->SetVolume(static_cast<int>(engine::AudioMixerGroup::Engine), 40.0f);
    EXPECT_FLOAT_EQ(audio_->groupGain(engine::AudioMixerGroup::Master), 0.25f);
    EXPECT_FLOAT_EQ(audio_->groupGain(engine::AudioMixerGroup::Engine), 0.4f);
    // The group's own gain times the master's: 0.4 * 0.25 = 0.1. groupGain above gives the factor
    // of a single group.
    EXPECT_FLOAT_EQ(audio_->MixerGain(engine::AudioMixerGroup::Engine), 0.1f);
    EXPECT_EQ(screen_->VolumeTexts[0]->text(), "Master  25%");
    // Stored as whole percent, so 40 and not 0.4.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PlayerSettings::kEngineVolumeKey), 40);

    // The audio system is new after this, so its gains can only come from the stored preferences.
    // They have to be there before the screen is opened.
    Start();
    EXPECT_FLOAT_EQ(audio_->groupGain(engine::AudioMixerGroup::Master), 0.25f) << "applied at start-up";
    // A group that was never changed stays at full volume.
    EXPECT_FLOAT_EQ(audio_->groupGain(engine::AudioMixerGroup::Effects), 1.0f);
    screen_->Open();
    EXPECT_FLOAT_EQ(screen_->VolumeSliders[1]->value(), 40.0f);
}

TEST_F(SettingsScreenTest, TheGearboxSettingReachesTheCarBeingDriven) {
    auto* carObject = engine::GameObject::Create("Car");
    auto* car = carObject->AddComponent<CountingCar>();
    // The car is built with an automatic box, which is the value that must come back once the
    // setting is dropped.
    car->Gearbox.AutomaticGearBox = true;
    auto* root = engine::GameObject::Create("Player");
    auto* player = root->AddComponent<PlayerController>();
    auto* go = engine::GameObject::Create("Input", root->transform());
    // The input component is listed before the player enters the car.
    player->InitializeObjects.emplace_back(go->AddComponent<CarControllerInput>());
    player->EnterInCar(car);
    screen_->Open();
    EXPECT_EQ(screen_->GearboxText->text(), "Gearbox: As the car is built");
    // The steps go round in a circle of three. The first one leaves this car automatic, the second
    // makes it manual, and the third returns to the way the car is built.
    screen_->NextGearbox();
    EXPECT_TRUE(car->Gearbox.AutomaticGearBox);
    screen_->NextGearbox();
    EXPECT_EQ(screen_->GearboxText->text(), "Gearbox: Manual");
    EXPECT_FALSE(car->Gearbox.AutomaticGearBox) << "changed while driving";
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PlayerSettings::kManualGearboxKey), 1);
    screen_->NextGearbox();
    EXPECT_TRUE(car->Gearbox.AutomaticGearBox) << "the car's own box again";
    // "As built" is stored as a missing key, while 1 means manual.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(PlayerSettings::kManualGearboxKey));
}

TEST_F(SettingsScreenTest, EscapeClosesTheScreenAndKeepsThePressFromThePausePanel) {
    screen_->Open();
    EXPECT_TRUE(SettingsScreen::OwnsEscape());
    // With a prompt open, two presses are needed: the first ends the prompt, and only the second
    // closes the screen.
    screen_->BeginRebind(kThrottle, BindingSlot::Key1);
    input_->TapKey(KeyCode::Escape);
    engine_->RunFrames(1);
    EXPECT_FALSE(screen_->IsWaitingForKey()) << "the first Escape cancels the prompt";
    EXPECT_TRUE(screen_->IsOpen());
    input_->TapKey(KeyCode::Escape);
    engine_->RunFrames(1);
    EXPECT_FALSE(screen_->IsOpen());
    EXPECT_FALSE(screen_->Panel->activeSelf());
    // The claim on Escape lasts through the closing frame. Without that, a pause panel reading the
    // same press later in the frame could open at once. One frame later the key is free again.
    EXPECT_TRUE(SettingsScreen::OwnsEscape()) << "in the frame it closed";
    engine_->RunFrames(1);
    EXPECT_FALSE(SettingsScreen::OwnsEscape());
}

}  // namespace
}  // namespace curbside::testing
