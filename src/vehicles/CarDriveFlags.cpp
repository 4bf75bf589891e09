#include "src/vehicles/CarDriveFlags.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/CommandLine.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "src/vehicles/CarDriveSession.h"

namespace curbside {

namespace {
constexpr const char* kCarsFolder = "templates/cars";

// Whether a template file's root object carries a CarController (wheel and body parts do not). A file
// that cannot be read or parsed is neither: its reason goes to `broken`, so a typo in one car is
// reported as what it is and never hides the others.
bool RootIsCar(const std::filesystem::path& file, std::vector<std::string>& broken) {
    nlohmann::json j;
    engine::DataErrors errors(file.string());
    if (!engine::Assets::ReadJsonFile(file, j, errors)) {
        broken.push_back(errors.ToString());
        return false;
    }
    if (!j.is_object())
        return false;
    auto components = j.find("components");
    if (components == j.end() || !components->is_array())
        return false;
    for (const auto& c : *components) {
        if (!c.is_object())
            continue;
        auto type = c.find("type");
        if (type != c.end() && type->is_string() && type->get<std::string>() == "CarController")
            return true;
    }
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
    std::vector<std::string> broken;
    return ListCars(broken);
}

std::vector<std::string> CarDriveFlags::ListCars(std::vector<std::string>& broken) {
    std::vector<std::string> names;
    const std::filesystem::path dir = engine::Assets::ContentRoot() / kCarsFolder;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json" && RootIsCar(entry.path(), broken))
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
    std::vector<std::string> broken;
    if (cli.Has("--list-cars")) {
        for (const std::string& name : ListCars(broken)) fmt::print(stdout, "{}\n", name);
        for (const std::string& why : broken) fmt::print(stderr, "curbside: --list-cars: skipped {}\n", why);
        return 0;
    }
    if (!cli.Has("--car") && !cli.Has("--drive") && !cli.Has("--record"))
        return -1;
    Session s;
    const std::vector<std::string> cars = ListCars(broken);
    // The name picks one of the listed templates and nothing else: it never becomes a path of its own.
    s.car = cli.ValueOr("--car", cars.empty() ? "" : cars.front());
    if (std::find(cars.begin(), cars.end(), s.car) == cars.end()) {
        // A car file that exists but does not parse is named with its reason, not as unknown.
        const std::string file = (engine::Assets::ContentRoot() / kCarsFolder / (s.car + ".json")).string();
        for (const std::string& why : broken) {
            if (why.rfind(file + ":", 0) == 0) {
                fmt::print(stderr, "curbside: --car: {}\n", why);
                return 2;
            }
        }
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
