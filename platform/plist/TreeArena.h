#pragma once
// Memory for one large parsed tree: its dictionaries and arrays are carved one
// after the other out of a few big blocks instead of taken one by one from the
// heap. A stored keyset model is millions of small containers; from the heap
// each one means a call into the allocator and, as the heap grows, fresh pages
// faulted in one at a time, which cost more than the parse itself. The blocks
// here are asked for as huge pages, so a large model touches a few hundred
// of them, and the whole tree goes back in one unmapping per block.
//
// The arena serves allocations while it is open (the reader's parse). Once
// sealed, what anyone allocates through it comes from the heap, so that a
// tree kept and edited for hours does not grow the arena; frees of its own
// blocks' memory are ignored, the rest go back to the heap.
//
// Every allocator that refers to the arena holds a count on it, and the last
// one to go unmaps it: a container taken out of the tree keeps its memory
// alive wherever it is moved.

#include <array>
#include <atomic>
#include <cstddef>

namespace vnl::plist {

class TreeArena {
  public:
    // An open arena with one count (the caller's), its first block sized for
    // a tree read from `documentBytes` of text. The arena lives at the start
    // of that block. Null when no memory could be mapped.
    static TreeArena* open(std::size_t documentBytes);

    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;

    void retain() { count_.fetch_add(1, std::memory_order_relaxed); }
    // The last release unmaps the blocks and ends the arena.
    void release();

    // From the blocks while open, else (or when the blocks are exhausted)
    // from the heap.
    void* allocate(std::size_t bytes, std::size_t alignment);
    void deallocate(void* p, std::size_t bytes, std::size_t alignment);
    // Later allocations go to the heap; called before the tree is shared.
    void seal() { open_ = false; }

    // Whether p lies in one of the blocks.
    bool owns(const void* p) const;
    // Bytes mapped for the blocks.
    std::size_t mappedBytes() const;

  private:
    struct Block {
        char* base = nullptr;
        std::size_t size = 0;
    };
    // Blocks double in size, so this many cover any tree the reader's size
    // cap lets through.
    static constexpr std::size_t kMaxBlocks = 32;

    TreeArena(Block first, std::size_t used);
    bool addBlock(std::size_t atLeast);

    std::atomic<std::size_t> count_{1};
    bool open_ = true;
    std::array<Block, kMaxBlocks> blocks_{};
    std::size_t blockCount_ = 0;
    std::size_t nextBlockBytes_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace vnl::plist
