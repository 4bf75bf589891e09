// curbside: parses the command line, picks the backends and runs the frame loop.
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioRecording.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/CommandLine.h"
#include "engine/core/DataFlags.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSetup.h"
#include "engine/ui/InterfaceSetup.h"
#include "src/foundation/PlayerSettings.h"
#include "src/game/GameScenes.h"
#include "src/game/LevelCheck.h"
#include "src/vehicles/CarDriveFlags.h"

namespace {
// The game finds its data in $CURBSIDE_CONTENT, else ./content, else the content folder of the source
// tree it was built from, so it starts from any working directory. A ./content folder counts only when
// it holds the root settings: the build folder has a content/ of generated sounds alone, and starting
// the game from there must not find an empty game.
// An installed game keeps its data in <prefix>/share/curbside/content beside <prefix>/bin/curbside, and
// that comes before the source tree, so an installed copy never reads the tree it was built from.
void ChooseContentRoot() {
    std::error_code ec;
    if (std::getenv("CURBSIDE_CONTENT") != nullptr || std::filesystem::is_regular_file("content/Settings.json", ec))
        return;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto installed = exe.parent_path().parent_path() / "share" / "curbside" / "content";
        if (std::filesystem::is_regular_file(installed / "Settings.json", ec)) {
            engine::Assets::SetContentRoot(installed);
            return;
        }
    }
    engine::Assets::SetContentRoot(std::filesystem::path(CURBSIDE_SOURCE_DIR) / "content");
}
}  // namespace

int main(int argc, char** argv) {
    engine::CommandLine& cli = engine::CommandLine::Instance();
    cli.AddCoreFlags();
    cli.AddSwitch("--version", "print the version and exit");
    // Further flags are registered here, one line each, before parsing.
    engine::AddRenderAndPlatformFlags(cli);
    engine::DataFlags::Register(cli);
    curbside::GameScenes::AddFlags(cli);
    curbside::CarDriveFlags::AddFlags(cli);
    curbside::LevelCheck::AddFlags(cli);
    engine::AudioRecording::AddFlags(cli);

    switch (cli.Parse(argc, argv)) {
        case engine::CommandLine::Result::Help:
            fmt::print(stdout, "{}", cli.Usage());
            return 0;
        case engine::CommandLine::Result::Error:
            fmt::print(stderr, "curbside: {}\n\n{}", cli.error(), cli.Usage());
            return 2;
        case engine::CommandLine::Result::Ok:
            break;
    }
    if (cli.Has("--version")) {
        fmt::print(stdout, "curbside {}\n", CURBSIDE_VERSION);
        return 0;
    }
    if (!cli.CheckCoreFlags() || !curbside::GameScenes::CheckFlags(cli)) {
        fmt::print(stderr, "curbside: {}\n\n{}", cli.error(), cli.Usage());
        return 2;
    }

    if (!engine::DataFlags::Apply(cli)) {  // it has logged what was wrong
        fmt::print(stderr, "\n{}", cli.Usage());
        return 2;
    }
    if (!curbside::GameScenes::ApplyFlags(cli)) {  // it has logged what was wrong
        fmt::print(stderr, "\n{}", cli.Usage());
        return 2;
    }
    ChooseContentRoot();
    if (int rc = curbside::CarDriveFlags::Prepare(cli); rc >= 0)  // --list-cars, bad --car or --drive
        return rc;
    if (int rc = curbside::LevelCheck::Run(cli); rc >= 0)  // --level-check
        return rc;

    engine::Engine engine(engine::EngineOptions::FromCommandLine(cli));
    // Backends: platform, input, physics, render and audio subsystems are added here
    // (engine.AddSubsystem<...>()), the null ones when engine.headless().
    if (!engine::InstallPlatformAndRendering(engine, cli))
        return 2;
    engine::InstallInputAndInterface(engine);
    engine::InstallPhysics(engine);
    engine::ApplyPhysicsLayers();  // layer names and the collision matrix from content
    if (!engine::AudioRecording::Install(engine, cli))  // --record-audio, else the device
        return 2;
    curbside::PlayerSettings::ApplyVolumes();  // the player's volumes, before the first sound

    // Scenes: the game registers its build list here and the first scene loads before the loop.
    curbside::GameScenes::Register();
    if (!engine::SceneManager::LoadSceneImmediate(
            curbside::CarDriveFlags::StartScene(cli, curbside::GameScenes::StartScene(cli))))
        return 1;

    return engine.Run();
}
