#include "engine/core/BlockPool.h"

#include <new>

namespace engine {

namespace {
struct FreeBlock {
    FreeBlock* next;
};
constexpr std::size_t kClasses = BlockPool::kLargest / BlockPool::kGranule;

// Set once this thread's lists are destroyed: what is released while the thread winds down goes
// straight back to the heap. Trivially destructible, so it stays readable to the end.
thread_local bool tListsGone = false;

// Blocks stay on the lists for reuse until the thread ends (held memory is bounded by the most
// objects alive at once). Every block came from the heap, so any block can also go back there.
struct Lists {
    FreeBlock* head[kClasses] = {};
    ~Lists() {
        tListsGone = true;
        for (FreeBlock*& h : head)
            while (h) {
                FreeBlock* b = h;
                h = b->next;
                ::operator delete(b);
            }
    }
};
thread_local Lists tLists;

Lists* ThreadLists() {
    return tListsGone ? nullptr : &tLists;
}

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
    if (Lists* l = ThreadLists(); l && l->head[c]) {
        FreeBlock* b = l->head[c];
        l->head[c] = b->next;
        return b;
    }
    return ::operator new((c + 1) * kGranule);
}

void BlockPool::Release(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    Lists* l = size <= kLargest ? ThreadLists() : nullptr;
    if (!l) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    const std::size_t c = ClassOf(size == 0 ? 1 : size);
    b->next = l->head[c];
    l->head[c] = b;
}

}  // namespace engine
