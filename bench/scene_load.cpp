// Loading and instantiating a 2,000-object scene: the JSON scene builder, a 2,000-object template and
// a clone of the same tree once it is live.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"

using namespace engine;
namespace fs = std::filesystem;

namespace bench_scene {
enum class Kind { Body, Wheel, Light };
// The JSON gives Type as text, "Wheel" or "Body", so loading a part includes turning a name into
// its enum value.
ENGINE_ENUM_NAMES(Kind, Body, Wheel, Light)

struct PartConfig {
    float Stiffness = 1;
    Vector3 Offset;
    AnimationCurve Response = AnimationCurve::Linear(0, 0, 1, 1);
    ENGINE_FIELDS(Stiffness, Offset, Response)
};

// Mixes an enum, numbers, text, a nested struct with a curve, a list and two kinds of reference,
// so loading and cloning pay for each. The field names must match the keys written in Group.
class BenchPart : public Behaviour {
public:
    Kind Type = Kind::Body;
    float Health = 100;
    std::string Label;
    PartConfig Config;
    std::vector<float> Ratios;
    // References are written in the JSON as object paths from the top of the tree, such as "G7"
    // for Root and "G7/P3" for Neighbour.
    Ref<GameObject> Root;
    Ref<BenchPart> Neighbour;
    ENGINE_FIELDS(Type, Health, Label, Config, Ratios, Root, Neighbour)
};
ENGINE_REGISTER_COMPONENT(BenchPart)
}  // namespace bench_scene

namespace {

// 200 groups of 10 objects: a root and nine children, each with a part that references its group's
// root and its neighbour.
nlohmann::json Group(int g, const std::string& prefix) {
    nlohmann::json root = {{"name", "G" + std::to_string(g)},
                           {"transform", {{"position", {g * 3.0, 0, 0}}, {"rotation", {0, g % 360, 0}}}}};
    // Paths start at the topmost object, so the prefix must name whatever sits above the group:
    // empty in the scene, "Fleet/" in the template, which gives "Fleet/G7".
    std::string rootPath = prefix + "G" + std::to_string(g);
    nlohmann::json children = nlohmann::json::array();
    for (int c = 0; c < 9; ++c) {
        // Parts 0, 3 and 6 are wheels and the rest bodies. The neighbours form a ring: P0 names
        // P1, which comes later in the array, and P8 wraps round to P0 because (8 + 1) % 9 is 0.
        children.push_back(
            {{"name", "P" + std::to_string(c)},
             {"transform", {{"position", {0, c * 0.1, c * 0.5}}}},
             {"components",
              {{{"type", "BenchPart"},
                {"Type", c % 3 == 0 ? "Wheel" : "Body"},
                {"Health", 50 + c},
                {"Label", "part"},
                {"Config", {{"Stiffness", 2}, {"Offset", {1, 2, 3}}, {"Response", {{0, 0}, {1, 2}}}}},
                {"Ratios", {3.5, 2.1, 1.4}},
                {"Root", rootPath},
                {"Neighbour", rootPath + "/P" + std::to_string((c + 1) % 9)}}}}});
    }
    root["children"] = children;
    // The root's part sets just its two references; the other fields are absent from its JSON.
    root["components"] = {{{"type", "BenchPart"}, {"Root", rootPath}, {"Neighbour", rootPath + "/P0"}}};
    return root;
}

struct Content {
    fs::path dir;
    Content() {
        // The process id keeps two runs at the same time from writing to, or deleting, each
        // other's files.
        dir = fs::temp_directory_path() / ("curbside-bench-scene-" + std::to_string(::getpid()));
        // Opening an output file doesn't create its directory, so both must exist before the
        // writes below.
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        nlohmann::json objects = nlohmann::json::array();
        for (int g = 0; g < 200; ++g) objects.push_back(Group(g, ""));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a benchmark reads it.
        std::ofstream(dir / "scenes/Big.json") << nlohmann::json{{"objects", objects}}.dump();
        // The template: one root holding the same 200 groups (2,001 objects).
        nlohmann::json kids = nlohmann::json::array();
        for (int g = 0; g < 200; ++g) kids.push_back(Group(g, "Fleet/"));
        std::ofstream(dir / "templates/Fleet.json")
            << nlohmann::json{{"name", "Fleet"}, {"children", kids}}.dump();
        Assets::SetContentRoot(dir);
    }
    ~Content() { fs::remove_all(dir); }
};

// Built on the first call and shared by the three benchmarks, so the JSON is written once and
// outside the timed loops. The directory is removed when the static is destroyed at normal exit.
Content& C() {
    static Content c;
    return c;
}

void BM_LoadScene2000(benchmark::State& state) {
    // Must come before the load, since it writes the files and sets the content root.
    C();
    Engine engine;
    for (auto _ : state) {
        // Made inside the loop, so each pass builds into a new scene.
        Scene scene("Big", -1);
        DataErrors errors;
        if (!SceneLoader::Build("Big", scene, errors))
            state.SkipWithError(errors.ToString().c_str());
        benchmark::DoNotOptimize(scene.objectCount());
        // Destroying the objects is kept out of the measured time.
        state.PauseTiming();
        for (GameObject* g : scene.GetRootGameObjects()) DestroyImmediate(g);
        state.ResumeTiming();
    }
    state.counters["objects"] = 2000;
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplate2000(benchmark::State& state) {
    C();
    Engine engine;
    // Loaded once ahead of the loop, so the timing covers instantiation and not reading the
    // template.
    auto t = Assets::Load<Template>("templates/Fleet");
    if (!t) {
        state.SkipWithError("template did not load");
        return;
    }
    for (auto _ : state) {
        GameObject* go = Instantiate(*t);
        benchmark::DoNotOptimize(go);
        state.PauseTiming();
        DestroyImmediate(go);
        state.ResumeTiming();
    }
    // The Fleet root plus 200 groups of 10.
    state.counters["objects"] = 2001;
}
BENCHMARK(BM_InstantiateTemplate2000)->Unit(benchmark::kMillisecond);

void BM_CloneLive2000(benchmark::State& state) {
    C();
    Engine engine;
    auto t = Assets::Load<Template>("templates/Fleet");
    // The source tree stays live for the whole run. A failed load also leaves this null, so one
    // check covers both cases.
    GameObject* original = t ? Instantiate(*t) : nullptr;
    if (!original) {
        state.SkipWithError("template did not load");
        return;
    }
    for (auto _ : state) {
        GameObject* go = Instantiate(original);
        benchmark::DoNotOptimize(go);
        state.PauseTiming();
        DestroyImmediate(go);
        state.ResumeTiming();
    }
    state.counters["objects"] = 2001;
}
BENCHMARK(BM_CloneLive2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
