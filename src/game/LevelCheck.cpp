/*
 * Implements a command-line check that loads each level file, prints a line about it and turns the
 * result into an exit code. AddFlags has to register the switch before Run can find it; Run then
 * sets up a windowless engine and hands over to CheckAll. CheckAll collects the names, loads them
 * one at a time and has Describe word each outcome. A null level pointer is what marks a level as
 * broken, both in the count and in the printed line.
 */
#include "src/game/LevelCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "src/game/LevelFile.h"

namespace curbside {

namespace {
const char* KindName(LevelKind kind) {
    switch (kind) {
        case LevelKind::parking: return "parking";
        case LevelKind::race: return "race";
        default: return "driving";
    }
}
}  // namespace

void LevelCheck::AddFlags(engine::CommandLine& cli) {
    if (!cli.IsRegistered("--level-check"))
        cli.AddSwitch("--level-check", "check every level file, print one line per level, exit 1 if any is broken");
}

int LevelCheck::Run(const engine::CommandLine& cli) {
    if (!cli.Has("--level-check"))
        return -1;
    // Templates are checked by building them once off-scene, which wants an engine (without a window).
    engine::Engine engine(engine::EngineOptions{.headless = true});
    // The null backend gives the templates a render system to build against without drawing.
    engine.AddSubsystem<engine::RenderSystem>(std::make_unique<engine::NullBackend>());
    return CheckAll();
}

int LevelCheck::CheckAll() {
    const std::filesystem::path dir = engine::Assets::ContentRoot() / "levels";
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code overload, a folder that can't be opened yields no entries instead of
    // throwing, so it ends in the "no level files" exit below. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back("levels/" + entry.path().stem().string());
    // Directory order is unspecified; sorting keeps reports comparable between runs.
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        fmt::print(stdout, "no level files in {}\n", dir.string());
        return 1;
    }
    int broken = 0;
    for (const std::string& name : names) {
        // Fresh for each file, so one level's problems don't show up under the next.
        engine::DataErrors errors;
        auto level = LevelFile::Load(name, errors);
        broken += level ? 0 : 1;
        fmt::print(stdout, "{}\n", Describe(name, level.get(), errors));
    }
    fmt::print(stdout, "{} level{}, {} broken\n", names.size(), names.size() == 1 ? "" : "s", broken);
    return broken == 0 ? 0 : 1;
}

std::string LevelCheck::Describe(const std::string& name, const LevelFile* level, const engine::DataErrors& errors) {
    if (!level) {
        std::vector<std::string> problems;
        for (const engine::DataError& e : errors.errors())
            problems.push_back(e.path.empty() ? e.reason : fmt::format("{}: {}", e.path, e.reason));
        return fmt::format("{}: BROKEN: {}", name, fmt::join(problems, "; "));
    }
    std::vector<std::string> gates;
    const auto& placed = level->gates();
    // The last gate is the finish, so gates at 64, 144, 220 and 270 m print three checkpoints and
    // finish 270.0 m. Writing i + 1 < size() avoids the unsigned wrap of size() - 1 when there are
    // no gates.
    for (std::size_t i = 0; i + 1 < placed.size(); ++i) gates.push_back(fmt::format("{:.1f}", placed[i].distance));
    const std::string finish = placed.empty() ? "?" : fmt::format("{:.1f} m{}", placed.back().distance,
                                                                  placed.back().inBay ? " (in its bay)" : "");
    return fmt::format("{}: {}, {:.1f} m, checkpoints {} m, finish {}, {} props: ok",
                       name, KindName(level->data().kind), level->line().Length(),
                       fmt::join(gates, " / "), finish, level->props().size());
}

}  // namespace curbside
