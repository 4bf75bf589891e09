#pragma once
#include <optional>
#include <string>
#include <vector>

#include "src/vehicles/CarDriveScript.h"

namespace engine {
class CommandLine;
class Scene;
}  // namespace engine

namespace curbside {

// Command-line tools for tuning cars:
//   --list-cars         prints the car templates, one name a line, and exits
//   --car NAME          the car to drive in a scene that has none (default: the first listed)
//   --drive FILE.json   plays a drive script into the driven car (see CarDriveScript)
//   --record FILE.csv   writes one telemetry row per physics step (see CarTelemetry)
// The driven car is the player's car of the scene, else its first car; a scene without a car gets
// the chosen car at its "Respawn" object. In the game (--scene Game, or --level N) the drive goes
// through the player's input component.
class CarDriveFlags {
public:
    CarDriveFlags() = delete;

    static void AddFlags(engine::CommandLine& cli);
    // After parsing and before the run: answers --list-cars, checks --car and --drive (a bad one is
    // refused with the reason) and prepares the session. Returns the exit code when the program
    // should stop now, -1 to go on.
    static int Prepare(const engine::CommandLine& cli);

    // The scene to start in: a car drive without --scene or --level goes to the "ProvingGround". Called once
    // the engine exists; from then on every loaded scene gets the drive.
    static std::string StartScene(const engine::CommandLine& cli, std::string otherwise);

    // Car template names under content/templates/cars: the templates whose root is a car, sorted.
    static std::vector<std::string> ListCars();
    // The same, adding one line (file and reason) to `broken` per car file that cannot be read.
    static std::vector<std::string> ListCars(std::vector<std::string>& broken);
    // The session's drive and record settings, applied to a freshly loaded scene.
    static void ApplyToScene(engine::Scene& scene);

private:
    struct Session {
        std::string car;
        std::optional<CarDriveScript> script;
        std::string record;
        bool quitAfterScript = false;
    };
    static std::optional<Session>& session();
};

}  // namespace curbside
