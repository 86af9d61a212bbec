#include "platform/plist/TreeArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/plist/Xml.h"
#include "tests/platform/plist/ModelArchive.h"

namespace vnl::plist {
namespace {

// The arena's own references, released at the end of a test.
struct ArenaRef {
    explicit ArenaRef(std::size_t documentBytes) : arena(TreeArena::open(documentBytes)) {}
    ~ArenaRef() {
        if (arena)
            arena->release();
    }
    TreeArena* arena;
};

TEST(TreeArena, ServesFromItsBlocksWhileOpenAndFromTheHeapOnceSealed) {
    ArenaRef ref(1);
    TreeArena* arena = ref.arena;
    ASSERT_NE(arena, nullptr);
    const std::size_t firstBlocks = arena->mappedBytes();

    // More than the first block holds: further blocks, every piece in one,
    // aligned, and none overlapping another.
    std::vector<char*> pieces;
    const std::size_t pieceBytes = 40000;
    for (std::size_t total = 0; total < 3 * firstBlocks; total += pieceBytes) {
        auto* piece = static_cast<char*>(arena->allocate(pieceBytes, alignof(std::max_align_t)));
        ASSERT_TRUE(arena->owns(piece));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece) % alignof(std::max_align_t), 0u);
        piece[0] = piece[pieceBytes - 1] = static_cast<char>(pieces.size());
        pieces.push_back(piece);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_EQ(pieces[i][0], static_cast<char>(i));
        ASSERT_EQ(pieces[i][pieceBytes - 1], static_cast<char>(i));
    }
    EXPECT_GT(arena->mappedBytes(), firstBlocks);
    // One piece larger than any block so far gets a block of its own.
    const std::size_t huge = 2 * arena->mappedBytes();
    void* big = arena->allocate(huge, 8);
    EXPECT_TRUE(arena->owns(big));
    for (char* piece : pieces)
        arena->deallocate(piece, pieceBytes, alignof(std::max_align_t));

    arena->seal();
    const std::size_t mapped = arena->mappedBytes();
    void* later = arena->allocate(100, 8);
    EXPECT_FALSE(arena->owns(later));
    EXPECT_EQ(arena->mappedBytes(), mapped);
    arena->deallocate(later, 100, 8);  // back to the heap: a sanitizer sees a leak otherwise
}

// A large document's tree is built in an arena: it must read exactly as the
// same document read into the heap, refusals included.
TEST(TreeArena, AReadingInAnArenaEqualsOneOnTheHeap) {
    ReadOptions arena;
    arena.arenaFromBytes = 0;
    ReadOptions heap;
    heap.arenaFromBytes = static_cast<std::size_t>(-1);
    const std::string model = writeXml(testdata::makeModelArchive(2));
    const std::string documents[] = {
        model,
        model.substr(0, model.size() / 2),
        "<plist><array><dict><key>k</key><string>" + std::string(100, 'v') +
            "</string></dict><array/><dict/></array></plist>",
        "<plist><dict><key>a</key></dict></plist>",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document.substr(0, 80));
        const ReadResult inArena = readXml(document, arena);
        const ReadResult onHeap = readXml(document, heap);
        ASSERT_EQ(inArena.ok(), onHeap.ok());
        if (onHeap.ok()) {
            EXPECT_EQ(inArena.value(), onHeap.value());
        } else {
            EXPECT_EQ(inArena.error().line, onHeap.error().line);
            EXPECT_EQ(inArena.error().reason, onHeap.error().reason);
        }
    }
}

// A part taken out of the tree keeps its memory after the rest is gone, and
// can be edited and copied like any other value.
TEST(TreeArena, APartOfTheTreeOutlivesTheRest) {
    ReadOptions options;
    options.arenaFromBytes = 0;
    Value model = testdata::makeModelArchive(1);
    ReadResult result = readXml(writeXml(model), options);
    ASSERT_TRUE(result.ok());
    Array keysets;
    {
        Value tree = std::move(result).value();
        keysets = std::move(*tree.dict()->find("VNLKeysets")->array());
    }
    const Value original = (*model.dict()->array("VNLKeysets"))[0];
    ASSERT_EQ(keysets.size(), 1u);
    EXPECT_EQ(keysets[0], original);

    Dict& keyset = *keysets[0].dict();
    for (int i = 0; i < 100; ++i)
        keyset.set("added" + std::to_string(i), Value(std::int64_t{i}));
    keysets.push_back(keysets[0]);
    const Array copy = keysets;
    keysets.clear();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1].dict()->int64("added99"), 99);
    EXPECT_EQ(*copy[1].dict()->find("VNLLayers"), *original.dict()->find("VNLLayers"));
}

}  // namespace
}  // namespace vnl::plist
