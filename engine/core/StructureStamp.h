#pragma once
#include <atomic>
#include <cstdint>

namespace engine {

// A number that changes whenever the shape of the scene may have changed: an object switched on or
// off, a behaviour enabled or disabled, a component added or removed, a parent link or a sibling
// order changed. Components whose settings shape what is derived from the tree (an interface
// rectangle's anchors, a group's alpha) move it too. Caches of such derived things (the interface
// layout) compare it with the value they saw and skip the work while it stands still.
class StructureStamp {
public:
    static std::uint64_t Current() { return current_.load(std::memory_order_relaxed); }
    static void Bump() { current_.fetch_add(1, std::memory_order_relaxed); }

private:
    static std::atomic<std::uint64_t> current_;
};

}  // namespace engine
