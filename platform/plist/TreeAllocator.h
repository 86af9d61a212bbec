#pragma once
// The allocator of the containers of a property-list tree: the heap by
// default, a TreeArena for a tree the reader built in one (see TreeArena).
//
// A copy of a container is made on the heap (it may outlive the arena's
// tree and be edited on its own); a moved container takes its arena along.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/plist/TreeArena.h"

namespace vnl::plist {

template <typename T>
class TreeAllocator {
  public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;
    using is_always_equal = std::false_type;

    TreeAllocator() noexcept = default;
    // Takes a count on the arena (none: the heap).
    explicit TreeAllocator(TreeArena* arena) noexcept : arena_(arena) {
        if (arena_)
            arena_->retain();
    }
    TreeAllocator(const TreeAllocator& other) noexcept : TreeAllocator(other.arena_) {}
    template <typename U>
    TreeAllocator(const TreeAllocator<U>& other) noexcept : TreeAllocator(other.arena()) {}
    TreeAllocator& operator=(const TreeAllocator& other) noexcept {
        if (arena_ != other.arena_) {
            TreeAllocator keep(other);
            std::swap(arena_, keep.arena_);
        }
        return *this;
    }
    ~TreeAllocator() {
        if (arena_)
            arena_->release();
    }

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        if (!arena_)
            return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{alignof(T)}));
        return static_cast<T*>(arena_->allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (!arena_) {
            ::operator delete(p, n * sizeof(T), std::align_val_t{alignof(T)});
            return;
        }
        arena_->deallocate(p, n * sizeof(T), alignof(T));
    }

    TreeAllocator select_on_container_copy_construction() const { return TreeAllocator(); }

    TreeArena* arena() const noexcept { return arena_; }

    template <typename U>
    bool operator==(const TreeAllocator<U>& other) const noexcept {
        return arena_ == other.arena();
    }

  private:
    TreeArena* arena_ = nullptr;
};

}  // namespace vnl::plist
