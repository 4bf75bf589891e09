// curbside: parses the command line, picks the backends and runs the frame loop.
#include <fmt/format.h>

#include <cstdio>

#include "engine/audio/AudioSystem.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderSetup.h"

int main(int argc, char** argv) {
    engine::CommandLine& cli = engine::CommandLine::Instance();
    cli.AddCoreFlags();
    // Further flags are registered here, one line each, before parsing.
    engine::AddRenderAndPlatformFlags(cli);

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
    if (!cli.RequireInt("--frames", 0) || !cli.RequireDouble("--seconds", 0.0) ||
        !cli.RequireDouble("--dt", 0.0)) {
        fmt::print(stderr, "curbside: {}\n\n{}", cli.error(), cli.Usage());
        return 2;
    }

    engine::Engine engine(engine::EngineOptions::FromCommandLine(cli));
    // Backends: platform, input, physics, render and audio subsystems are added here
    // (engine.AddSubsystem<...>()), the null ones when engine.headless().
    if (!engine::InstallPlatformAndRendering(engine, cli))
        return 2;
    engine::InstallPhysics(engine);
    engine::AudioSystem::Install(engine);

    // Scenes: the game registers its build list here and the first scene loads before the loop.

    return engine.Run();
}
