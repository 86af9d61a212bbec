/*
 * Tests the fixed-capacity byte ring CCircularBuffer. Reset places the in and out marks directly,
 * AddBytes and AddByte write at the in mark, and GetBytes, GetByte and MoveOutMarkBy consume from
 * the out mark. The cases show a capacity of 32768 positions of which at most 32767 hold bytes,
 * and an add that does not fit is refused whole. A closing two-thread test shows that a call
 * colliding with one on the other thread is dropped whole rather than tearing the data.
 */
#include "VNLCommon/CCircularBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace vnl::common {
namespace {

// Returns n bytes counting up from first and wrapping past 255, so the order of bytes read back
// can be checked.
std::vector<std::uint8_t> counting(std::size_t n, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// One AddBytes case: the marks handed to Reset, the number of bytes to add, whether they should be
// taken, and the in mark and held count expected afterwards.
struct AddCase {
    const char* what;
    std::uint64_t in, out;  // marks before
    std::size_t add;
    bool accepted;
    std::uint64_t inAfter;
    std::size_t heldAfter;
};

// Gives gtest the case's label for failure messages instead of a dump of the struct's bytes.
void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.what;
}

class RingAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(RingAdd, KeepsEveryUnreadByte) {
    const AddCase& c = GetParam();
    CCircularBuffer ring;
    // Reset sets both marks directly, so a case can start right at the wrap without first pushing
    // bytes through.
    ring.Reset(c.in, c.out);
    const std::size_t heldBefore = ring.BytesRemaining();
    const auto bytes = counting(c.add, 1);

    EXPECT_EQ(ring.AddBytes(bytes.data(), bytes.size()), c.accepted);
    EXPECT_EQ(ring.GetBufferIn(), c.inAfter);
    EXPECT_EQ(ring.BytesRemaining(), c.heldAfter);
    if (c.accepted) {
        // The new bytes come out after the old ones, in order, across the wrap.
        EXPECT_EQ(ring.MoveOutMarkBy(heldBefore), heldBefore);
        std::vector<std::uint8_t> out(c.add);
        EXPECT_EQ(ring.GetBytes(out.data(), out.size()), c.add);
        EXPECT_EQ(out, bytes);
        EXPECT_TRUE(ring.IsEmpty());
    }
}

// Worked cases: in 32760 and out 32750 hold 10 bytes; adding 20 moves in to (32760 + 20) mod 32768
// = 12 and holds 30. With out 10 the ring holds 32750, leaving 32767 - 32750 = 17 free, so 17 fit
// (in becomes 9) and 20 do not. In 5 and out 6 hold (5 - 6) mod 32768 = 32767 bytes, the most the
// ring can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, RingAdd,
    ::testing::Values(AddCase{"wraps to in 12", 32760, 32750, 20, true, 12, 30},
                      AddCase{"fills to the last free byte", 32760, 10, 17, true, 9, 32767},
                      // Would overwrite 3 unread bytes and make the ring look almost empty.
                      AddCase{"refuses more than the free space", 32760, 10, 20, false, 32760,
                              32750},
                      AddCase{"takes 32767 at once", 0, 0, 32767, true, 32767, 32767},
                      AddCase{"refuses a whole capacity at once", 0, 0, 32768, false, 0, 0},
                      AddCase{"refuses one byte when full", 5, 6, 1, false, 5, 32767},
                      AddCase{"takes nothing", 100, 100, 0, true, 100, 0}),
    [](const auto& info) {
        // Turns each label into a valid test name by replacing anything that is not a letter or
        // digit with an underscore.
        std::string name = info.param.what;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

TEST(CCircularBufferTest, GetBytesReturnsWhatIsHeldAndEmptiesTheRing) {
    CCircularBuffer ring;
    const auto bytes = counting(40);
    ASSERT_TRUE(ring.AddBytes(bytes.data(), bytes.size()));
    // Pre-filled so the check on out[40] shows GetBytes wrote no further than the 40 bytes held.
    std::vector<std::uint8_t> out(100, 0xEE);
    EXPECT_EQ(ring.GetBytes(out.data(), 100), 40u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), out.begin()));
    EXPECT_EQ(out[40], 0xEE);
    EXPECT_TRUE(ring.IsEmpty());
    std::uint8_t byte = 0;
    EXPECT_FALSE(ring.GetByte(byte));
    EXPECT_EQ(ring.GetBytes(out.data(), 100), 0u);
}

TEST(CCircularBufferTest, SingleBytesAndSkipsAcrossTheWrap) {
    CCircularBuffer ring;
    // Two positions before the end: the four added bytes occupy 32766, 32767, 0 and 1, so the in
    // mark lands on 2.
    ring.Reset(32766, 32766);
    for (std::uint8_t b : {1, 2, 3, 4}) {
        EXPECT_TRUE(ring.AddByte(b));
    }
    EXPECT_EQ(ring.GetBufferIn(), 2u);
    std::uint8_t byte = 0;
    ASSERT_TRUE(ring.GetByte(byte));
    EXPECT_EQ(byte, 1);
    // Skipping two from out mark 32767 drops bytes 2 and 3 and wraps the mark to 1, so the next
    // byte read is 4.
    EXPECT_EQ(ring.MoveOutMarkBy(2), 2u);
    EXPECT_EQ(ring.GetBufferOut(), 1u);
    ASSERT_TRUE(ring.GetByte(byte));
    EXPECT_EQ(byte, 4);
    ASSERT_TRUE(ring.AddByte(5));
    EXPECT_EQ(ring.MoveOutMarkBy(10), 1u);  // only one is held
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(CCircularBufferTest, ResetRewindsToSavedMarksModuloTheCapacity) {
    CCircularBuffer ring;
    const auto bytes = counting(10);
    ASSERT_TRUE(ring.AddBytes(bytes.data(), bytes.size()));
    // Marks saved before reading let Reset bring the ten read bytes back as unread.
    const auto savedIn = ring.GetBufferIn();
    const auto savedOut = ring.GetBufferOut();
    std::vector<std::uint8_t> out(10);
    ASSERT_EQ(ring.GetBytes(out.data(), 10), 10u);
    ring.Reset(savedIn, savedOut);
    EXPECT_EQ(ring.BytesRemaining(), 10u);

    // Marks past the capacity are reduced modulo 32768: 32773 becomes 5 and 65539 becomes 3.
    ring.Reset(32768 + 5, 2 * 32768 + 3);
    EXPECT_EQ(ring.GetBufferIn(), 5u);
    EXPECT_EQ(ring.GetBufferOut(), 3u);
}

// A writer and a reader on two threads: colliding calls find the ring busy and
// do nothing. Every block the writer was told was taken must come out whole and
// in order, and no refused block may appear.
TEST(CCircularBufferTest, BusyCollisionsDropWholeCallsAndNeverCorrupt) {
    CCircularBuffer ring;
    constexpr std::uint32_t kBlocks = 200000;
    std::vector<std::uint32_t> accepted;
    std::vector<std::uint8_t> stream;
    std::atomic<bool> writerDone{false};

    std::thread writer([&] {
        for (std::uint32_t i = 0; i < kBlocks; ++i) {
            // Each 8-byte block holds its index and the index's complement, so a block mixed from
            // two writes fails the check below.
            std::uint8_t block[8];
            std::memcpy(block, &i, 4);
            const std::uint32_t check = ~i;
            std::memcpy(block + 4, &check, 4);
            if (ring.AddBytes(block, sizeof block)) {
                // accepted is touched only by the writer thread and read only after join.
                accepted.push_back(i);
            }
        }
        writerDone = true;
    });
    std::uint8_t chunk[256];
    int emptyAfterDone = 0;
    // An empty read seen just after the flag may have begun before the writer's last block landed,
    // so reading goes on until three empty reads have followed the flag.
    while (emptyAfterDone < 3) {
        const std::size_t n = ring.GetBytes(chunk, sizeof chunk);
        stream.insert(stream.end(), chunk, chunk + n);
        if (n == 0 && writerDone)
            ++emptyAfterDone;
    }
    writer.join();

    // A dropped call leaves no partial block behind, so the stream must be a whole number of
    // blocks.
    ASSERT_EQ(stream.size() % 8, 0u);
    std::vector<std::uint32_t> seen;
    for (std::size_t at = 0; at < stream.size(); at += 8) {
        std::uint32_t i = 0, check = 0;
        std::memcpy(&i, &stream[at], 4);
        std::memcpy(&check, &stream[at + 4], 4);
        ASSERT_EQ(check, ~i) << "torn block at byte " << at;
        seen.push_back(i);
    }
    // The blocks read must be exactly the accepted ones, in order: none lost, none repeated and no
    // refused block present.
    EXPECT_EQ(seen, accepted);
    // Once both threads have finished, neither may have left the ring marked busy.
    EXPECT_FALSE(ring.IsBusy());
}

}  // namespace
}  // namespace vnl::common
