#pragma once

namespace engine::gl {

// GLSL 3.30 core sources of the terrain program: the painted layers blended by the splat texture,
// lit like the built-in lit program (same light and shadow uniforms).
extern const char* const kTerrainVertex;
extern const char* const kTerrainFragment;

}  // namespace engine::gl
