#pragma once
#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// Control block shared by an Object and its handles. Single-threaded by design (the whole scene
// graph lives on the main thread), so the count is a plain integer.
struct RefBlock {
    Object* target = nullptr;
    int refs = 0;  // handles only; the object itself does not count
};

namespace detail {
inline RefBlock* Acquire(RefBlock* b) {
    if (b)
        ++b->refs;
    return b;
}
inline void Release(RefBlock* b) {
    if (b && --b->refs == 0 && b->target == nullptr)
        delete b;
}
template <class T>
RefBlock* BlockOf(T* p) {
    if (!p)
        return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
        return static_cast<Object*>(const_cast<std::remove_cv_t<T>*>(p))->refBlock();
    } else {
        // Interfaces (IGroundEntity, ICarControl…) reach their object through the dynamic type.
        auto* o = dynamic_cast<Object*>(const_cast<std::remove_cv_t<T>*>(p));
        return o ? o->refBlock() : nullptr;
    }
}
}  // namespace detail

// Weak handle to a game object or component: reads as null once the target has been destroyed
// (a destroyed object compares equal to nullptr). Copying costs one increment.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), block_(detail::Acquire(detail::BlockOf(p))) {
        if (!block_)
            ptr_ = nullptr;
    }
    Ref(const Ref& o) : ptr_(o.ptr_), block_(detail::Acquire(o.block_)) {}
    Ref(Ref&& o) noexcept : ptr_(o.ptr_), block_(o.block_) {
        o.ptr_ = nullptr;
        o.block_ = nullptr;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    ~Ref() { detail::Release(block_); }

    Ref& operator=(const Ref& o) {
        if (this != &o) {
            RefBlock* b = detail::Acquire(o.block_);
            detail::Release(block_);
            block_ = b;
            ptr_ = o.ptr_;
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            detail::Release(block_);
            ptr_ = o.ptr_;
            block_ = o.block_;
            o.ptr_ = nullptr;
            o.block_ = nullptr;
        }
        return *this;
    }
    Ref& operator=(T* p) { return *this = Ref(p); }
    Ref& operator=(std::nullptr_t) { return *this = Ref(); }

    T* get() const { return block_ && block_->target ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    // Implicit so that `if (ref)`, `ref == nullptr` and passing to raw-pointer parameters all read the
    // live state.
    operator T*() const { return get(); }
    void reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    RefBlock* block_ = nullptr;
};

}  // namespace engine
