#include "src/vehicles/CarDriveFlags.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "src/vehicles/CarDriveSession.h"

namespace curbside {

namespace {
constexpr const char* kCarsFolder = "templates/cars";

// Whether a template file's root object carries a CarController (wheel and body parts do not).
bool RootIsCar(const std::filesystem::path& file) {
    std::ifstream in(file);
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("components") || !j["components"].is_array())
        return false;
    for (const auto& c : j["components"])
        if (c.is_object() && c.value("type", "") == "CarController")
            return true;
    return false;
}
}  // namespace

std::optional<CarDriveFlags::Session>& CarDriveFlags::session() {
    static std::optional<Session> s;
    return s;
}

void CarDriveFlags::AddFlags(engine::CommandLine& cli) {
    cli.AddSwitch("--list-cars", "print the car template names, one a line, and exit");
    cli.AddOption("--car", "NAME", "the car to drive where a scene has none (see --list-cars)");
    cli.AddOption("--drive", "FILE.json", "play a drive script into the driven car");
    cli.AddOption("--record", "FILE.csv", "write per-step telemetry of the driven car");
}

std::vector<std::string> CarDriveFlags::ListCars() {
    std::vector<std::string> names;
    const std::filesystem::path dir = engine::Assets::ContentRoot() / kCarsFolder;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json" && RootIsCar(entry.path()))
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string CarDriveFlags::StartScene(const engine::CommandLine& cli, std::string otherwise) {
    if (!session())
        return otherwise;
    // Subscribed here, once the engine (which starts with a fresh scene registry) exists.
    engine::SceneManager::sceneLoaded().Subscribe([](engine::Scene& scene) { ApplyToScene(scene); });
    // Asking for a level means the game itself; otherwise a tuning run goes to the proving ground.
    return cli.Has("--scene") || cli.Has("--level") ? otherwise : "ProvingGround";
}

int CarDriveFlags::Prepare(const engine::CommandLine& cli) {
    session().reset();
    if (cli.Has("--list-cars")) {
        for (const std::string& name : ListCars()) fmt::print(stdout, "{}\n", name);
        return 0;
    }
    if (!cli.Has("--car") && !cli.Has("--drive") && !cli.Has("--record"))
        return -1;
    Session s;
    const std::vector<std::string> cars = ListCars();
    // The name picks one of the listed templates and nothing else: it never becomes a path of its own.
    s.car = cli.ValueOr("--car", cars.empty() ? "" : cars.front());
    if (std::find(cars.begin(), cars.end(), s.car) == cars.end()) {
        fmt::print(stderr, "curbside: --car: unknown car \"{}\" (known: {})\n", s.car, fmt::join(cars, ", "));
        return 2;
    }
    if (auto file = cli.Value("--drive")) {
        std::string error;
        s.script = CarDriveScript::Load(*file, error);
        if (!s.script) {
            fmt::print(stderr, "curbside: --drive: {}\n", error);
            return 2;
        }
        s.quitAfterScript = !cli.Has("--frames") && !cli.Has("--seconds");
    }
    s.record = cli.ValueOr("--record", "");
    session() = std::move(s);
    return -1;
}

void CarDriveFlags::ApplyToScene(engine::Scene& scene) {
    (void)scene;  // new objects go to the active scene, the one just loaded
    if (!session())
        return;
    const Session& s = *session();
    engine::GameObject* go = engine::GameObject::Create("CarDrive");
    auto* drive = go->AddComponent<CarDriveSession>();
    drive->CarTemplate = std::string(kCarsFolder) + "/" + s.car;
    drive->Script = s.script;
    drive->RecordFile = s.record;
    drive->QuitAfterScript = s.quitAfterScript;
}

}  // namespace curbside
