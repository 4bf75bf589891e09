/*
 * Feeds the scene and template loader broken input and checks that it is refused whole, with a
 * message giving file, JSON path and reason, and that no half-built objects remain. The fixture
 * gives each test a private content directory with one good scene, two templates and a settings
 * asset; tests add their broken files there before loading. The scene mistakes come from a
 * hand-written table, and a last test damages the good scene at random and accepts either a full
 * load or a failure that leaves nothing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "DataTestComponents.h"
#include "engine/core/ActivationBatch.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/LogCapture.h"
#include "engine/core/RandomStream.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"

using namespace engine;
namespace fs = std::filesystem;

// Uses the component types registered by DataSceneTest.cpp (DataTestBody, DataTestWheel).
namespace {

// Builds five objects: A, its child W, the inactive B, and C from templates/Small with its child
// Kid. Tests compare against that count of 5, so adding an object here means changing them.
// References take both forms, a plain path such as A/W and a path with a component such as
// A/W:DataTestWheel, and some point back up to a parent.
const char* kGoodScene = R"({
  "objects": [
    { "name": "A", "components": [ { "type": "DataTestBody", "Mass": 5, "Wheel": "A/W", "FrontWheel": "A/W",
                                     "Points": ["A", "A/W:Transform"], "Self": "A", "Settings": "GameSettings" } ],
      "children": [ { "name": "W", "transform": { "position": [1, 2, 3], "rotation": [0, 45, 0], "scale": [1, 1, 1] },
                      "components": [ { "type": "DataTestWheel", "Radius": 0.4, "Config": { "Grip": 2, "Owner": "A" } } ] } ] },
    { "name": "B", "tag": "Player", "layer": 3, "active": false,
      "components": [ { "type": "DataTestBody", "Outside": "A", "FrontWheel": "A/W:DataTestWheel" } ] },
    { "template": "templates/Small", "name": "C" }
  ]
})";

// Paths inside a template begin at its own root name, so Small/Kid is found even when the instance
// is renamed, as object C in the good scene is.
const char* kTemplate =
    R"({ "name": "Small", "components": [ { "type": "DataTestBody", "Self": "Small", "Wheel": "Small/Kid" } ],
  "children": [ { "name": "Kid" } ] })";

class DataSceneErrors : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep the directory apart from those of tests running at the
        // same time; remove_all clears what an earlier aborted run with the same id may have left.
        root_ = fs::temp_directory_path() / ("curbside-scene-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        // Write opens a plain ofstream, which creates no directories, so both folders must exist
        // before the files are written.
        fs::create_directories(root_ / "scenes");
        fs::create_directories(root_ / "templates");
        Write("GameSettings.json", R"({"Vehicles": 2})");
        Write("templates/Small.json", kTemplate);
        Write("templates/Plain.json", R"({"name": "Plain"})");
        Write("scenes/Good.json", kGoodScene);
        Assets::Clear();
        Assets::SetContentRoot(root_);
        SceneLoader::Install();
    }
    void TearDown() override {
        Assets::Clear();
        fs::remove_all(root_);
    }
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    fs::path root_;
    // gtest makes a new fixture for each test, so this is constructed before SetUp and destroyed
    // after TearDown, and outlives the calls there.
    Engine engine_;
};

// Nest(2) gives [[]], which is valid JSON at any depth above zero, so only the depth limit can
// reject it.
std::string Nest(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

}  // namespace

TEST_F(DataSceneErrors, GoodFixtureLoads) {
    Scene scene("Good", -1);
    DataErrors errors;
    ASSERT_TRUE(SceneLoader::Build("Good", scene, errors)) << errors.ToString();
    EXPECT_EQ(scene.objectCount(), 5);
}

TEST_F(DataSceneErrors, MalformedScenesFailWholeWithFilePathAndReason) {
    struct Case {
        std::string json, path, reason;
    } cases[] = {
        {R"({"objects": [ {"name": "A",, } ]})", "/", "invalid JSON at line 1, column 28"},
        {"{\"objects\": [\n  {\"name\": \"A\"}\n", "/", "invalid JSON at line 3"},
        {"[]", "/", "a scene file is an object with \"objects\", got an array"},
        {R"({"things": []})", "/things", "unknown key (expected \"objects\")"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "/objects/0/components/0/type",
         "unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"Mass": 1}]}]})", "/objects/0/components/0",
         "a component needs a \"type\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataTestBody", "Masss": 1}]}]})",
         "/objects/0/components/0/Masss", "unknown field of DataTestBody (known: Mass, Wheel"},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataTestBody", "Mass": "heavy"}]}]})",
         "/objects/0/components/0/Mass", "expected a number, got a string"},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataTestBody", "Wheel": "A/Nope"}]}]})",
         "/objects/0/components/0/Wheel", "dangling reference \"A/Nope\": no object \"A/Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataTestBody", "FrontWheel": "A"}]}]})",
         "/objects/0/components/0/FrontWheel", "\"A\" has no DataTestWheel component"},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataTestBody", "FrontWheel": "A:DataTestBody"}]}]})",
         "/objects/0/components/0/FrontWheel", "\"A\" has no DataTestBody that is a DataTestWheel"},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataTestBody", "Wheel": "A:DataTestBody"}]}]})",
         "/objects/0/components/0/Wheel", "\"A:DataTestBody\": a GameObject reference names no component"},
        {R"({"objects": [{"name": "A", "children": [{"name": "W"}, {"name": "W"}],
             "components": [{"type": "DataTestBody", "Wheel": "A/W"}]}]})",
         "/objects/0/components/0/Wheel", "dangling reference \"A/W\": \"A/W\" names 2 objects"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour", "unknown key"},
        {R"({"objects": [{"name": "A", "layer": 40}]})", "/objects/0/layer", "expected a layer number 0…31"},
        {R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
         "/objects/0/transform/position", "expected 3 numbers, got 2"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
         "/objects/0/components/0/type", "every object has a Transform already"},
        {R"({"objects": [{"template": "templates/Nope"}]})", "/objects/0/template",
         "cannot load template \"templates/Nope\""},
        {R"({"objects": [{"template": "../../etc/passwd"}]})", "/objects/0/template", "cannot load template"},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataTestBody", "Settings": "NoSuch"}]}]})",
         "/objects/0/components/0/Settings", "cannot load GameSettings asset \"NoSuch\""},
        {"{\"objects\": " + Nest(200) + "}", "/", "nested deeper than 128 levels"},
        {R"({"objects": [{"template": "templates/Small", "overrides": {"Kid:DataTestBody": {"Mass": 1}}}]})",
         "/objects/0/overrides/Kid:DataTestBody", "the instance has no DataTestBody there"},
        {R"({"objects": [{"template": "templates/Small", "overrides": {"DataTestBody": {"Wheel": "Nope"}}}]})",
         "/objects/0/overrides/DataTestBody/Wheel", "dangling reference \"Nope\""},
        {R"({"objects": [{"name": "A", "overrides": {}}]})", "/objects/0/overrides",
         "\"overrides\" belongs to a template instance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Write("scenes/Bad.json", c.json);
        // Each round rewrites Bad.json under the same name, so Assets is cleared to keep content
        // loaded in an earlier round out of this one.
        Assets::Clear();
        // Loading Good first gives a known active scene to fall back on, and doing it before
        // LogCapture exists keeps its messages out of the ones checked below.
        ASSERT_TRUE(SceneManager::LoadSceneImmediate("Good"));
        LogCapture log;
        EXPECT_FALSE(SceneManager::LoadSceneImmediate("Bad"));
        // For the colour case this ends in scenes/Bad.json: /objects/0/colour: unknown key. It is
        // searched for as a substring of each message, so further text or further errors do not
        // fail the case.
        std::string expected = (root_ / "scenes/Bad.json").string() + ": " + c.path + ": " + c.reason;
        bool found = false;
        for (const auto& e : log.errors()) found = found || e.find(expected) != std::string::npos;
        EXPECT_TRUE(found) << "wanted: " << expected << "\ngot:\n" << ::testing::PrintToString(log.errors());
        // The current scene stays as it was and nothing of the broken file is left anywhere.
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Good");
        EXPECT_EQ(SceneManager::GetActiveScene().objectCount(), 5);
        // Objects could also linger in another loaded scene, so the objects of every loaded scene
        // are checked, not just the active one's.
        for (Scene* s : SceneManager::loadedScenes())
            for (GameObject* g : s->GetAllGameObjects()) EXPECT_NE(g->scene()->name(), "Bad") << g->name();
    }
}

// Covers both points at which a template can be refused: on load, when a reference inside it does
// not resolve, and on instantiation, when it is valid by itself but lacks the component type its
// reference promises.
TEST_F(DataSceneErrors, BrokenTemplateIsRefusedAtLoadAndLeavesNothing) {
    Write("templates/Broken.json",
          R"({"name": "X", "components": [{"type": "DataTestBody", "Wheel": "X/Missing"}]})");
    LogCapture log;
    DataErrors errors;
    EXPECT_FALSE(Assets::Load<Template>("templates/Broken", errors));
    // The path starts at /components/0 because the root of a template file is itself an object,
    // without the objects list of a scene.
    EXPECT_NE(errors.ToString().find(
                  "templates/Broken.json: /components/0/Wheel: dangling reference \"X/Missing\""),
              std::string::npos)
        << errors.ToString();
    ASSERT_TRUE(SceneManager::LoadSceneImmediate("Good"));
    int before = SceneManager::GetActiveScene().objectCount();
    TemplateRef<> none;
    EXPECT_EQ(Instantiate(none), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().objectCount(), before);

    // A typed template whose root lacks the type: refused when instantiated, nothing left behind.
    TemplateRef<data_scene_test::DataTestBody> plain(Assets::Load<Template>("templates/Plain"));
    ASSERT_TRUE(plain);
    // Drops what the broken load and the empty reference may have logged, so exactly one message
    // can be required afterwards.
    log.Clear();
    EXPECT_EQ(Instantiate(plain), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().objectCount(), before);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0],
              "Cannot instantiate template \"templates/Plain\": its root has no DataTestBody");
}

// Randomly broken versions of a good scene: every one either loads completely or fails with reasons and
// leaves nothing behind; none may crash (run under ASan in CI as well).
TEST_F(DataSceneErrors, MutatedFilesFailCleanly) {
    const std::string base = kGoodScene;
    const nlohmann::json tree = nlohmann::json::parse(base);
    // The fixed seed repeats the same sequence of damage on each run, so a failure can be
    // reproduced.
    RandomStream rng(977);
    const char* junk[] = {"{",       "}",    "[",       "]",      ",",
                          ":",       "\"",   "null",    "-1e999", "0",
                          "\"A/W\"", "true", "\\u0000", "\xff",   "{\"type\":\"DataTestBody\"}",
                          "[[[[",    "\"\\"};
    int failures = 0, successes = 0;
    for (int iter = 0; iter < 400; ++iter) {
        std::string text;
        int mode = rng.Range(0, 4);
        if (mode <= 1) {
            // Text damage: cut, insert junk, duplicate or drop a span.
            text = base;
            for (int n = rng.Range(1, 4); n > 0; --n) {
                // Drawn again for each edit because earlier edits change the length; the position
                // must stay within the current text, or erase, insert and substr would throw
                // out_of_range.
                std::size_t pos = static_cast<std::size_t>(rng.Range(0, static_cast<int>(text.size())));
                std::size_t len = static_cast<std::size_t>(rng.Range(1, 12));
                // Range leaves out its upper bound, as indexing junk by it requires, so this draws
                // 0 to 3 and the default branch is taken for 3 only.
                switch (rng.Range(0, 4)) {
                    case 0:
                        text.erase(pos, len);
                        break;
                    case 1:
                        text.insert(pos, junk[rng.Range(0, static_cast<int>(std::size(junk)))]);
                        break;
                    case 2:
                        text.insert(pos, text.substr(pos, len));
                        break;
                    default:
                        text.resize(pos);
                        break;  // truncated
                }
            }
        } else {
            // Structural damage: replace a random node of the tree with a value of another kind.
            nlohmann::json t = tree;
            // Collects the address of every node, the root and plain values included, using an
            // explicit stack. If the root is picked, the whole file becomes some other value.
            std::vector<nlohmann::json*> nodes;
            std::vector<nlohmann::json*> stack{&t};
            while (!stack.empty()) {
                nlohmann::json* j = stack.back();
                stack.pop_back();
                nodes.push_back(j);
                if (j->is_structured())
                    for (auto& child : *j) stack.push_back(&child);
            }
            for (int n = rng.Range(1, 3); n > 0; --n) {
                nlohmann::json* victim =
                    nodes[static_cast<std::size_t>(rng.Range(0, static_cast<int>(nodes.size())))];
                nlohmann::json replacements[] = {nullptr,
                                                 7,
                                                 -3.5,
                                                 "A",
                                                 "A/W:DataTestWheel",
                                                 "Nope",
                                                 true,
                                                 nlohmann::json::array(),
                                                 nlohmann::json::object(),
                                                 nlohmann::json::array({1, 2, 3}),
                                                 1e30};
                *victim = replacements[rng.Range(0, static_cast<int>(std::size(replacements)))];
                break;  // pointers into the tree are stale after one change
            }
            // dump writes valid JSON, so these cases get past the parser and exercise the checks
            // on keys, types and references behind it.
            text = t.dump();
        }
        Write("scenes/Fuzz.json", text);
        Scene scene("Fuzz", -1);
        DataErrors errors;
        LogCapture quiet;
        bool ok = SceneLoader::Build("Fuzz", scene, errors);
        ASSERT_EQ(ok, errors.empty()) << text;
        if (ok) {
            ++successes;
        } else {
            ++failures;
            ASSERT_EQ(scene.objectCount(), 0) << text << "\n" << errors.ToString();
            for (const auto& e : errors.errors()) ASSERT_FALSE(e.reason.empty());
        }
    }
    // Guards against a loop that proves little: of 400 inputs, over 100 must fail and at least one
    // must load, so both branches above are exercised.
    EXPECT_GT(failures, 100);
    EXPECT_GT(successes, 0);
}
