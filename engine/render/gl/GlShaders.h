#pragma once

namespace engine::gl {

// GLSL 3.30 core sources of the built-in programs.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
extern const char* const kFlatVertex;
extern const char* const kFlatFragment;

}  // namespace engine::gl
