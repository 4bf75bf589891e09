/*
 * Holds the process-wide lists of live render objects and the frame counter. The lists store bare
 * pointers and own nothing, so an item must be removed before it is destroyed.
 */
#include "engine/render/RenderRegistry.h"

namespace engine {

namespace {
std::uint64_t gCurrent = 0;
std::uint64_t gCompleted = 0;
}  // namespace

// A function-local static is built on first call, so the list is ready even for callers running
// during static initialisation.
std::vector<Renderer*>& RenderRegistry::renderers() {
    static std::vector<Renderer*> v;
    return v;
}
std::vector<Camera*>& RenderRegistry::cameras() {
    static std::vector<Camera*> v;
    return v;
}
std::vector<Light*>& RenderRegistry::lights() {
    static std::vector<Light*> v;
    return v;
}
std::vector<ParticleSystem*>& RenderRegistry::particleSystems() {
    static std::vector<ParticleSystem*> v;
    return v;
}

std::vector<Renderer*>& RenderRegistry::trails() {
    static std::vector<Renderer*> v;
    return v;
}
std::vector<Renderer*>& RenderRegistry::watchedRenderers() {
    static std::vector<Renderer*> v;
    return v;
}

std::vector<RenderRegistry::View>& RenderRegistry::headlessViews() {
    static std::vector<View> v;
    return v;
}

std::uint64_t RenderRegistry::currentFrame() {
    return gCurrent;
}
std::uint64_t RenderRegistry::lastCompletedFrame() {
    return gCompleted;
}
void RenderRegistry::BeginFrame() {
    // With 7 completed, the current frame reads 8 until EndFrame makes both 8.
    gCurrent = gCompleted + 1;
}
void RenderRegistry::EndFrame() {
    gCompleted = gCurrent;
}

}  // namespace engine
