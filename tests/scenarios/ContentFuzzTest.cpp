// A seeded mutation fuzzer for the content loaders: scene, template, car, input map, drive timeline
// and save file. Each target starts from the seed files under tests/fuzz/corpus (and the shipped
// cars), mutates them byte-wise and JSON-wise (hostile numbers, wrong types, removed keys, splices),
// and feeds the result to the loader. Every mutant must either load or be refused with a reason;
// nothing may throw, hang or crash, and a car that loads must stay finite when it drives.
//
// CI runs a few seconds per target. CURBSIDE_FUZZ_SECONDS=600 runs longer; CURBSIDE_FUZZ_SEED picks
// another sequence (the seed in use is printed, so a failure can be replayed).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/input/InputMap.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarDriveScript.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/TempDir.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the bytes as they are on disk: binary mode keeps line endings from being translated. A
// file that can't be opened yields an empty string, not an error.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes each file in the corpus folder of that kind as one seed. A missing folder makes
// directory_iterator throw, so the test fails instead of fuzzing nothing.
std::vector<std::string> Seeds(const std::string& kind) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fs::path(CURBSIDE_SOURCE_DIR "/tests/fuzz/corpus") / kind))
        out.push_back(ReadText(e.path()));
    return out;
}

// All random choices come from the single rng_, so adding, removing or reordering a Pick call
// changes every mutant after it for the same seed.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : rng_(seed) {}

    // Picks one seed and applies one to three rounds to it, each a byte edit one time in three and
    // a JSON edit otherwise. Rounds build on each other: once a byte edit has broken the syntax,
    // Json hands the text back unchanged. `seeds` must not be empty, as an index is taken from it
    // at once.
    std::string Mutate(const std::vector<std::string>& seeds) {
        std::string text = seeds[Pick(seeds.size())];
        const int rounds = 1 + static_cast<int>(Pick(3));
        for (int i = 0; i < rounds; ++i) text = Pick(3) == 0 ? Bytes(text, seeds) : Json(text);
        return text;
    }

private:
    // Returns an index in 0 to n - 1; the distribution includes both ends. For n = 0 the
    // subtraction would wrap to a huge number, so 0 is returned and callers must cope with an
    // empty range themselves.
    std::size_t Pick(std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_) : 0; }

    std::string Bytes(std::string t, const std::vector<std::string>& seeds) {
        // Earlier erasures can leave nothing, and then there is no valid position to edit, so
        // mutation starts again from a seed.
        if (t.empty())
            return seeds[Pick(seeds.size())];
        const std::size_t at = Pick(t.size());
        switch (Pick(5)) {
            case 0: t[at] = static_cast<char>(Pick(256)); break;
            // A count that reaches past the end is cut off there by erase, so no range check is
            // needed.
            case 1: t.erase(at, 1 + Pick(16)); break;
            // Repeats one character that matters to JSON syntax or numbers one to four times. The
            // literal holds 15 characters, so Pick(15) can't reach its terminating zero; keep the
            // two in step.
            case 2: t.insert(at, std::string(1 + Pick(4), "{}[]\",:-0e9.\\ \n"[Pick(15)])); break;
            case 3: t.insert(at, t.substr(Pick(t.size()), Pick(64))); break;
            default: {  // splice another seed in
                const std::string& o = seeds[Pick(seeds.size())];
                // Keeps the text before `at` and appends the other seed's tail: "abcdef" cut at 2
                // and "uvwxyz" taken from 4 give "abyz".
                t = t.substr(0, at) + o.substr(Pick(o.size()));
            }
        }
        return t;
    }

    // Lists a pointer to every node, parents before children, containers as well as leaves.
    // {"a":[1,2]} gives the root, /a, /a/0 and /a/1. The root is always added, so the list is
    // never empty.
    static void Collect(const json& j, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
        out.push_back(at);
        if (j.is_object())
            for (auto& [k, v] : j.items()) Collect(v, at / k, out);
        else if (j.is_array())
            for (std::size_t i = 0; i < j.size(); ++i) Collect(j[i], at / i, out);
    }

    std::string Json(const std::string& text) {
        // With exceptions turned off, a syntax error gives a discarded value, which is the normal
        // case after a byte edit.
        json j = json::parse(text, nullptr, false);
        if (j.is_discarded())
            return text;
        std::vector<json::json_pointer> nodes;
        Collect(j, json::json_pointer(), nodes);
        const json::json_pointer p = nodes[Pick(nodes.size())];
        // Values that parse as JSON but strain a reader: 1e308 fits a double but not a float,
        // 2147483648 is one past the largest 32-bit signed integer, and 4294967298 becomes 2 if
        // cut to 32 bits.
        static const json hostile[] = {0,    -1,        1e20,      1e-45, -1e20, 1e308, 4294967298LL,
                                       -0.0, 2147483648LL, 1e8,   0.5,   "",    "x",   nullptr,
                                       true, json::array(), json::object(), json::array({1, 2, 3}), 7};
        // The root has no parent to erase it from and no last token, so the whole document is
        // replaced here and the cases below can rely on both.
        if (p.empty())
            return hostile[Pick(std::size(hostile))].dump();
        switch (Pick(4)) {
            case 0:  // remove it
                // The parent of a node is an object or an array: the first erases by key, the
                // second by index, with the pointer's last token turned back into a number. The
                // casts give both branches the same type, since the two erase overloads return
                // different ones.
                j[p.parent_pointer()].is_object() ? (void)j[p.parent_pointer()].erase(p.back())
                                                  : (void)j[p.parent_pointer()].erase(std::stoul(p.back()));
                break;
            case 1:  // a copy of another node in its place
                // The source may be an ancestor of the target, so it is copied in full before the
                // assignment. With {"a":{"b":1}}, putting the root at /a/b gives
                // {"a":{"b":{"a":{"b":1}}}}.
                j[p] = json(j[nodes[Pick(nodes.size())]]);
                break;
            default:
                // Reached for two of the four picks, so half of these edits plant a hostile value.
                j[p] = hostile[Pick(std::size(hostile))];
        }
        return j.dump(Pick(2) ? 1 : -1);
    }

    std::mt19937_64 rng_;
};

bool Finite(engine::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class ContentFuzz : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testsupport::UniqueTempPath("content-fuzz");
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The tests write their mutants into this copy, which keeps the source tree's content
        // untouched.
        fs::copy(CURBSIDE_SOURCE_DIR "/content", root_ / "content", fs::copy_options::recursive);
        engine_ = testsupport::StartHeadlessEngine(0.02f);
        engine::Assets::SetContentRoot(root_ / "content");
        const char* s = std::getenv("CURBSIDE_FUZZ_SECONDS");
        // Text that isn't a number reads as 0 and is raised to the one-second minimum; with the
        // variable unset the budget is two seconds.
        seconds_ = s ? std::max(1.0, std::atof(s)) : 2.0;
        const char* seed = std::getenv("CURBSIDE_FUZZ_SEED");
        seed_ = seed ? std::strtoull(seed, nullptr, 10) : 20240611u;
    }
    void TearDown() override {
        // The save target points the preferences into root_, so they are moved back before that
        // folder is deleted.
        engine::PlayerPrefs::SetDataDirectory(engine::PlayerPrefs::DefaultDataDirectory());
        testsupport::StopHeadlessEngine(engine_);
        fs::remove_all(root_);
    }

    // Feeds mutants of `seeds` to `load` (true when loaded; else `why` must say why) for the time
    // budget; returns the number of executions.
    long Fuzz(const char* target, const std::vector<std::string>& seeds,
              const std::function<bool(const std::string&, std::string&)>& load) {
        // Mixing in the target's name gives each target its own sequence. The summary prints the
        // unmixed seed_, which is the value to set for a replay.
        Mutator m(seed_ ^ std::hash<std::string>()(target));
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds_);
        long runs = 0, loaded = 0;
        engine::LogCapture quiet;  // every refusal logs a line; thousands of them are noise here
        // The clock is read only between mutants, so a slow load runs to its end and can overshoot
        // the budget.
        while (std::chrono::steady_clock::now() < end) {
            const std::string text = m.Mutate(seeds);
            std::string why;
            bool ok = false;
            try {
                ok = load(text, why);
            } catch (const std::exception& e) {
                ADD_FAILURE() << target << ": exception " << e.what() << " on mutant " << runs << ":\n" << text;
                break;
            }
            // Only a refusal needs a reason; a load that succeeds may still leave text in `why`.
            // Both failure paths leave the loop before `runs` is raised, so the number reported is
            // the mutant's zero-based index.
            if (!ok && why.empty()) {
                ADD_FAILURE() << target << ": refused without a reason, mutant " << runs << ":\n" << text;
                break;
            }
            loaded += ok;
            ++runs;
            quiet.Clear();
        }
        std::printf("[ fuzz ] %-9s %7ld executions, %6ld loaded, seed %llu\n", target, runs, loaded,
                    static_cast<unsigned long long>(seed_));
        RecordProperty(std::string(target) + "_executions", std::to_string(runs));
        return runs;
    }

    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the loader opens the file. The folder must already exist.
    void Write(const fs::path& rel, const std::string& text) { std::ofstream(root_ / "content" / rel) << text; }

    fs::path root_;
    std::unique_ptr<engine::Engine> engine_;
    double seconds_ = 2.0;
    std::uint64_t seed_ = 0;
};

TEST_F(ContentFuzz, TextLoadersRefuseEveryMutantWithAReason) {
    EXPECT_GT(Fuzz("drive", Seeds("drive"),
                   [](const std::string& t, std::string& why) { return CarDriveScript::Parse(t, why).has_value(); }),
              0);
    EXPECT_GT(Fuzz("input", Seeds("input"),
                   [](const std::string& t, std::string& why) {
                       engine::InputMap map;
                       return engine::InputMap::Parse(t, map, why);
                   }),
              0);
    const fs::path data = root_ / "data";
    fs::create_directories(data);
    EXPECT_GT(Fuzz("save", Seeds("save"),
                   [&](const std::string& t, std::string& why) {
                       std::ofstream(data / "prefs.json", std::ios::binary | std::ios::trunc) << t;
                       // Here the verdict is read from the log: any error logged during the two
                       // calls below counts as a refusal, and the first one is its reason.
                       engine::LogCapture log;
                       engine::PlayerPrefs::SetDataDirectory(data);
                       engine::PlayerPrefs::GetInt("CurrentLevel");
                       if (!log.errors().empty())
                           why = log.errors().front();
                       return log.errors().empty();
                   }),
              0);
}

TEST_F(ContentFuzz, SceneAndTemplateLoadersRefuseEveryMutantWithAReason) {
    EXPECT_GT(Fuzz("scene", Seeds("scene"),
                   [&](const std::string& t, std::string& why) {
                       Write("scenes/Fuzz.json", t);
                       // Each mutant reuses the same file name, so assets held from the previous
                       // one must not stand in for it.
                       engine::Assets::Clear();
                       engine::DataErrors errors;
                       engine::Scene& scene = engine::SceneManager::GetActiveScene();
                       const bool ok = engine::SceneLoader::Build("Fuzz", scene, errors);
                       // Runs whether or not the build succeeded, so objects from a half-built
                       // scene don't pile up in the next one.
                       for (engine::GameObject* go : scene.GetRootGameObjects()) engine::DestroyImmediate(go);
                       why = errors.ToString();
                       return ok;
                   }),
              0);
    EXPECT_GT(Fuzz("template", Seeds("template"),
                   [&](const std::string& t, std::string& why) {
                       Write("templates/Fuzz.json", t);
                       engine::Assets::Clear();
                       engine::DataErrors errors;
                       const bool ok = engine::Template::Load("templates/Fuzz", errors) != nullptr;
                       why = errors.ToString();
                       return ok;
                   }),
              0);
}

// Car templates, and every car that loads is driven for half a second at full throttle: no body of
// it may go non-finite.
TEST_F(ContentFuzz, CarMutantsAreRefusedOrDriveFinite) {
    std::vector<std::string> cars;
    for (const char* name : {"Hatchback", "HeavyAWD", "SportsCoupe"})
        cars.push_back(ReadText(fs::path(CURBSIDE_SOURCE_DIR "/content/templates/cars") / (std::string(name) + ".json")));
    // Created once and shared by all mutants. The box is 1 high and centred at y = -0.5, so its
    // top lies at 0, and cars start 0.3 above it.
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
    long drove = 0;
    EXPECT_GT(Fuzz("car", cars,
                   [&](const std::string& t, std::string& why) {
                       Write("templates/cars/Fuzz.json", t);
                       engine::Assets::Clear();
                       engine::DataErrors errors;
                       auto tpl = engine::Template::Load("templates/cars/Fuzz", errors);
                       why = errors.ToString();
                       if (!tpl)
                           return false;
                       engine::GameObject* car = engine::Instantiate(*tpl, {0, 0.3f, 0}, engine::Quaternion::identity());
                       if (!car) {
                           // Set by hand because the template itself loaded, so `errors` may be
                           // empty and Fuzz would report a refusal without a reason.
                           why = "instantiate failed";
                           return false;
                       }
                       // A mutant can lose its CarController and still load; it counts as loaded
                       // but isn't driven, which is why `drove` is kept apart.
                       if (auto* c = car->GetComponent<CarController>()) {
                           ++drove;
                           // 25 frames at the 0.02 s step given in SetUp make the half second.
                           engine_->RunFrames(25);
                           for (auto* rb : car->GetComponentsInChildren<engine::Rigidbody>(true)) {
                               const engine::Vector3 p = rb->transform()->position();
                               EXPECT_TRUE(Finite(p) && Finite(rb->velocity())) << "car went non-finite:\n" << t;
                           }
                           (void)c;
                       }
                       // The car goes at once, so the next mutant doesn't spawn inside it.
                       engine::DestroyImmediate(car);
                       return true;
                   }),
              0);
    std::printf("[ fuzz ] car mutants driven: %ld\n", drove);
}

}  // namespace
}  // namespace curbside
