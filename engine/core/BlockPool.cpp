#include "engine/core/BlockPool.h"

#include <new>

namespace engine {

namespace {
struct FreeBlock {
    FreeBlock* next;
};
constexpr std::size_t kClasses = BlockPool::kLargest / BlockPool::kGranule;

// Never emptied: the blocks stay with the thread for reuse until it ends (held memory is bounded by
// the most objects alive at once).
struct Lists {
    FreeBlock* head[kClasses] = {};
    ~Lists() {
        for (FreeBlock*& h : head)
            while (h) {
                FreeBlock* b = h;
                h = b->next;
                ::operator delete(b);
            }
    }
};
thread_local Lists tLists;

std::size_t ClassOf(std::size_t size) {
    return (size + BlockPool::kGranule - 1) / BlockPool::kGranule - 1;
}
}  // namespace

void* BlockPool::Allocate(std::size_t size) {
    if (size == 0)
        size = 1;
    if (size > kLargest)
        return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (FreeBlock* b = tLists.head[c]) {
        tLists.head[c] = b->next;
        return b;
    }
    return ::operator new((c + 1) * kGranule);
}

void BlockPool::Release(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    if (size == 0)
        size = 1;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    const std::size_t c = ClassOf(size);
    b->next = tLists.head[c];
    tLists.head[c] = b;
}

}  // namespace engine
