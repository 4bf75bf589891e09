#pragma once

namespace engine {

class CommandLine;
class Engine;

// Registers --screenshot, --mobile, --quality, --fullscreen and --window with the command line (before parsing).
void AddRenderAndPlatformFlags(CommandLine& cli);

// Adds the platform and render subsystems to the engine. Headless runs get the null renderer and no
// window (--window still sizes the virtual screen); otherwise a window with an OpenGL 3.3 context opens,
// full screen or at the size the player left it (or as the flags ask), (falling back to the null renderer, with
// an error line, when that is impossible). Applies --mobile and --quality, and arranges --screenshot:
// the frame given by --frames (or the first frame when the run has no limit, which then ends) is
// written to the file. Returns false only for a malformed flag value.
bool InstallPlatformAndRendering(Engine& engine, const CommandLine& cli);

}  // namespace engine
