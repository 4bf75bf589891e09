#pragma once
#include <cstddef>

namespace engine {

// Memory for small objects that come and go during frames (routine frames and their states, sound
// playbacks): blocks in size classes of 64 bytes up to 4 KiB, kept on a free list per class when
// released, so a game that has warmed up starts routines and sounds without touching the heap.
// Larger requests go to the heap as usual. Each thread has its own lists (the frame runs on one).
class BlockPool {
public:
    static void* Allocate(std::size_t size);
    static void Release(void* block, std::size_t size) noexcept;

    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kLargest = 4096;
};

}  // namespace engine
