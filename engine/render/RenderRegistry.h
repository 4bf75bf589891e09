#pragma once
#include <cstdint>
#include <vector>

namespace engine {

class Renderer;
class Camera;
class Light;
class ParticleSystem;

// What is live in the scenes right now, kept by the components themselves as they are enabled and
// disabled, so a frame never has to walk the scene graph to find what to draw.
class RenderRegistry {
public:
    static std::vector<Renderer*>& renderers();
    static std::vector<Camera*>& cameras();
    static std::vector<Light*>& lights();
    static std::vector<ParticleSystem*>& particleSystems();
    // Of the live renderers: the trails (they take their points every frame) and those whose
    // visibility has been asked (the only ones a frame the null backend does not draw has to test).
    static std::vector<Renderer*>& trails();
    static std::vector<Renderer*>& watchedRenderers();

    // A list whose slot is the item's `registrySlot` (`slot` is that member).
    template <class T>
    static void Add(std::vector<T*>& list, T* item, int& slot) {
        if (slot < 0)
            Add(list, item, &T::registrySlot);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, int& slot) {
        if (slot >= 0)
            Remove(list, list[static_cast<std::size_t>(slot)], &T::registrySlot);
    }

    // A list whose slot is any member of the item.
    template <class T>
    static void Add(std::vector<T*>& list, T* item, int T::*slot) {
        if (item->*slot >= 0)
            return;
        item->*slot = static_cast<int>(list.size());
        list.push_back(item);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* item, int T::*slot) {
        if (item->*slot < 0)
            return;
        const auto i = static_cast<std::size_t>(item->*slot);
        list[i] = list.back();
        list[i]->*slot = static_cast<int>(i);
        list.pop_back();
        item->*slot = -1;
    }

    // The views of the last frame the null backend did not draw (their frustums and culling masks),
    // so a renderer first asked whether it is visible can answer at once; none after a drawn frame.
    struct View {
        const class Frustum* frustum;
        int cullingMask;
    };
    static std::vector<View>& headlessViews();

    // Number of the frame being culled or drawn right now, and of the last one finished.
    static std::uint64_t currentFrame();
    static std::uint64_t lastCompletedFrame();
    static void BeginFrame();
    static void EndFrame();
};

}  // namespace engine
