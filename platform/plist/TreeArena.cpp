#include "platform/plist/TreeArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace vnl::plist {
namespace {

constexpr std::size_t kHugePage = 2u * 1024u * 1024u;
// A parsed tree takes somewhat more memory than its text; the first block is
// sized for the usual case and the next ones double.
constexpr std::size_t kTreeBytesPerTextByte = 2;
constexpr std::size_t kMaxFirstBlock = 256u * 1024u * 1024u;

std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// `bytes` (a multiple of kHugePage) at a huge-page boundary, so that the
// kernel can back it with huge pages; nullptr when none is left.
char* mapBlock(std::size_t bytes) {
    const std::size_t padded = bytes + kHugePage;
    void* mapped = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* raw = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    char* aligned = raw + (roundUp(address, kHugePage) - address);
    if (aligned != raw)
        munmap(raw, static_cast<std::size_t>(aligned - raw));
    const std::size_t tail = padded - static_cast<std::size_t>(aligned - raw) - bytes;
    if (tail != 0)
        munmap(aligned + bytes, tail);
    // Only advice: without huge pages the block still works, page by page.
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

}  // namespace

TreeArena* TreeArena::open(std::size_t documentBytes) {
    const std::size_t bytes = roundUp(
        std::clamp(documentBytes * kTreeBytesPerTextByte, kHugePage, kMaxFirstBlock), kHugePage);
    char* memory = mapBlock(bytes);
    if (memory == nullptr)
        return nullptr;
    static_assert(sizeof(TreeArena) <= kHugePage);
    return ::new (memory) TreeArena(Block{memory, bytes}, roundUp(sizeof(TreeArena), alignof(std::max_align_t)));
}

TreeArena::TreeArena(Block first, std::size_t used)
    : nextBlockBytes_(std::min(first.size * 2, kMaxFirstBlock * 2)) {
    blocks_[0] = first;
    blockCount_ = 1;
    next_ = first.base + used;
    end_ = first.base + first.size;
}

void TreeArena::release() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The arena lives in its first block: take the list before it goes.
    const std::array<Block, kMaxBlocks> blocks = blocks_;
    const std::size_t count = blockCount_;
    this->~TreeArena();
    for (std::size_t i = count; i-- > 0;)
        munmap(blocks[i].base, blocks[i].size);
}

void* TreeArena::allocate(std::size_t bytes, std::size_t alignment) {
    if (open_) {
        for (;;) {
            const auto at = reinterpret_cast<std::uintptr_t>(next_);
            char* start = next_ + (roundUp(at, alignment) - at);
            if (start <= end_ && bytes <= static_cast<std::size_t>(end_ - start)) {
                next_ = start + bytes;
                return start;
            }
            if (!addBlock(bytes + alignment))
                break;
        }
    }
    return ::operator new(bytes, std::align_val_t{alignment});
}

void TreeArena::deallocate(void* p, std::size_t bytes, std::size_t alignment) {
    // Memory of the blocks goes back with the whole arena.
    if (!owns(p))
        ::operator delete(p, bytes, std::align_val_t{alignment});
}

bool TreeArena::addBlock(std::size_t atLeast) {
    if (blockCount_ == kMaxBlocks)
        return false;
    const std::size_t bytes = roundUp(std::max(nextBlockBytes_, atLeast), kHugePage);
    char* memory = mapBlock(bytes);
    if (memory == nullptr)
        return false;
    blocks_[blockCount_++] = Block{memory, bytes};
    nextBlockBytes_ = bytes * 2;
    next_ = memory;
    end_ = memory + bytes;
    return true;
}

bool TreeArena::owns(const void* p) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return std::any_of(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(blockCount_),
                       [at](const Block& b) {
                           const auto base = reinterpret_cast<std::uintptr_t>(b.base);
                           return at >= base && at - base < b.size;
                       });
}

std::size_t TreeArena::mappedBytes() const {
    std::size_t total = 0;
    for (std::size_t i = 0; i < blockCount_; ++i)
        total += blocks_[i].size;
    return total;
}

}  // namespace vnl::plist
