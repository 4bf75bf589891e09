/*
 * Turns command-line flags into global platform settings and the engine's platform and render
 * subsystems. Flags are registered first, then, once parsed, read in one pass that sets the mode,
 * quality and frame rate, checks the values, picks a backend and hands it to the render system. A
 * bad flag value stops the pass before a subsystem is added, while a missing window or failed
 * shaders only lead to the null backend. A screenshot request is made last, because it needs the
 * finished render system.
 */
#include "engine/render/RenderSetup.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <string>

#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformSubsystem.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/platform/WindowSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlBackend.h"

namespace engine {

namespace {
// Writes the screenshot on its frame and ends a run that would otherwise go on for ever.
class ScreenshotWatcher : public Subsystem {
public:
    explicit ScreenshotWatcher(bool quitAfter) : quitAfter_(quitAfter) {}
    int Order() const override { return 101; }  // right after the render system
    void OnRender() override {
        RenderSystem* r = RenderSystem::instance();
        // The exit code carries the result: 0 when the PNG was written, 1 when reading or writing
        // it failed. With quitAfter_ false this does nothing and the run ends by its own limit.
        if (quitAfter_ && r && r->screenshotTaken() && Engine::HasCurrent())
            Engine::Current().Quit(r->screenshotOk() ? 0 : 1);
    }

private:
    bool quitAfter_;
};

// Tries an exact, case-sensitive name first, then a plain index; -1 means neither matched.
int ParseQuality(const std::string& v) {
    const auto names = QualitySettings::names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == v)
            return static_cast<int>(i);
    // Digits only rules out a sign, and at most two of them keeps std::stoi from overflowing. "07"
    // reads as 7 and still has to be below count().
    if (!v.empty() && v.find_first_not_of("0123456789") == std::string::npos && v.size() < 3) {
        const int i = std::stoi(v);
        if (i < QualitySettings::count())
            return i;
    }
    return -1;
}
}  // namespace

void AddRenderAndPlatformFlags(CommandLine& cli) {
    // A flag that is already registered keeps its existing help text and kind.
    if (!cli.IsRegistered("--screenshot"))
        cli.AddOption("--screenshot", "FILE.png",
                      "write the last frame (--frames N, else the first) to a PNG");
    if (!cli.IsRegistered("--mobile"))
        cli.AddSwitch("--mobile", "mobile behaviour and on-screen controls on desktop (mouse as touch)");
    if (!cli.IsRegistered("--quality"))
        cli.AddOption("--quality", "LEVEL", "graphics quality: Low, Medium, High, Ultra");
    if (!cli.IsRegistered("--fullscreen"))
        cli.AddSwitch("--fullscreen", "start full screen this run (F11 or Alt+Enter switches; the choice is kept)");
    if (!cli.IsRegistered("--window"))
        cli.AddOption("--window", "WxH", "start windowed at this size this run, e.g. 1600x900");
}

bool InstallPlatformAndRendering(Engine& engine, const CommandLine& cli) {
    // Set before the default quality and frame rate below, which depend on IsMobile().
    Platform::SetMobile(cli.Has("--mobile"));
    Platform::SetHeadless(engine.headless());
    QualitySettings::SetQualityLevel(QualitySettings::DefaultLevel(Platform::IsMobile()));
    Application::SetTargetFrameRate(Platform::IsMobile() ? 30 : 60);
    if (auto q = cli.Value("--quality")) {
        const int level = ParseQuality(*q);
        if (level < 0) {
            Log::Error("Unknown quality level {0} (Low, Medium, High, Ultra)", *q);
            return false;
        }
        QualitySettings::SetQualityLevel(level);
    }

    std::optional<std::pair<int, int>> size;
    if (auto w = cli.Value("--window")) {
        size = WindowSettings::ParseSize(*w);
        if (!size) {
            Log::Error("--window needs WIDTHxHEIGHT between {0}x{1} and {2}x{2}, got \"{3}\"",
                       WindowSettings::kMinWidth, WindowSettings::kMinHeight, WindowSettings::kMaxSide, *w);
            return false;
        }
    }
    // Left empty when neither flag is given, which leaves the choice to WindowSettings. With both
    // flags, full screen wins and the size is still passed along.
    std::optional<bool> fullScreen;
    if (cli.Has("--fullscreen"))
        fullScreen = true;
    else if (size)
        fullScreen = false;  // a size asked for is a window of that size
    const WindowConfig window = WindowSettings::Choose(fullScreen, size);

    engine.AddSubsystem<PlatformSubsystem>();
    std::unique_ptr<RenderBackend> backend;
    if (engine.headless() && size)
        Screen::SetSize(size->first, size->second);  // the virtual screen the interface lays out on
    if (!engine.headless()) {
        // The window comes first because GlBackend needs its OpenGL context.
        if (Application::OpenWindow(window)) {
            auto gl = std::make_unique<GlBackend>();
            if (gl->ok())
                backend = std::move(gl);
            else
                Log::Error("OpenGL shaders failed; drawing nothing");
        } else {
            Log::Error("No window could be opened; drawing nothing");
        }
    }
    // Reached by headless runs and by both failures above.
    if (!backend)
        backend = std::make_unique<NullBackend>();
    RenderSystem& render = engine.AddSubsystem<RenderSystem>(std::move(backend));

    if (auto shot = cli.Value("--screenshot")) {
        const int frames = engine.options().frames;
        const bool unlimited = frames <= 0 && engine.options().seconds <= 0;
        // With --seconds the last frame of the run is the one wanted.
        const double seconds = frames > 0 ? 0.0 : std::max(0.0, engine.options().seconds);
        // Frames win over seconds: 120 frames gives (120, 0), 5 seconds alone gives (0, 5), and no
        // limit gives (1, 0), the first frame. A time above 0 makes the render system ignore the
        // frame number.
        if (!render.RequestScreenshot(*shot, frames > 0 ? frames : (unlimited ? 1 : 0), seconds))
            Log::Error("--screenshot needs the OpenGL renderer (not --headless); {0} not written", *shot);
        else {
            engine.AddSubsystem<ScreenshotWatcher>(unlimited);
            // Only the captured frame is drawn: the run up to it is simulated at full speed.
            render.SetDrawCapturedOnly(true);
        }
    }
    return true;
}

}  // namespace engine
