// Framing of the unit's byte stream: which messages reach dispatch, for whole
// streams and for the same streams split across reads at every offset.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "VNLCommon/CCircularBuffer.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "platform/log/Log.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Messages = std::vector<Bytes>;

// Records every framed message instead of decoding it.
class FramingRecorder : public VNL_IOProcessor {
  public:
    using VNL_IOProcessor::VNL_IOProcessor;
    // Copies each framed message into its own vector, in dispatch order, so a case compares whole
    // messages by value.
    void DispatchInputMessage(const std::uint8_t* message, std::uint32_t length) override {
        dispatched.emplace_back(message, message + length);
    }
    // With stalled set it reports no message, so framed bytes stay in the ring and later input
    // piles up behind them; otherwise the base framer runs unchanged.
    std::uint32_t NextMessageInBuffer(std::uint8_t* frame) override {
        return stalled ? 0 : VNL_IOProcessor::NextMessageInBuffer(frame);
    }
    // Hands the whole vector to ProcessInput as one read; an empty vector still makes a call with
    // size 0, which the full-ring test uses to let framing run again.
    void feed(const Bytes& bytes) { ProcessInput(bytes.data(), bytes.size()); }

    Messages dispatched;
    // Stands for a framer that takes nothing out of the ring.
    bool stalled = false;
};

// Records every framed message as the decoder sees it, on the road that makes
// the calls of each message directly.
class DirectRecorder final : public VNL_IOProcessor {
  public:
    using VNL_IOProcessor::VNL_IOProcessor;
    // Records each message as it reaches ParseMessage, the decoder's entry on this path.
    std::optional<ControlEvent> ParseMessage(const std::uint8_t* message,
                                             std::uint32_t length) override {
        dispatched.emplace_back(message, message + length);
        return ControlEvent{};  // the unit's, but no control: dispatch ends here
    }
    // Sends framed messages through DispatchFramedMessagesAs with this object, so both recorders
    // must produce the same list for every case.
    void DispatchFramedMessages() override { DispatchFramedMessagesAs(*this); }
    void feed(const Bytes& bytes) { ProcessInput(bytes.data(), bytes.size()); }

    Messages dispatched;
};

// For length 3 or more, builds a sysex of exactly length bytes: F0 7D, then filler equal to its
// own index masked to seven bits, then F7. Sysex(5) gives F0 7D 02 03 F7, and filler stays below
// 0x80, so no filler byte is a status byte.
Bytes Sysex(std::size_t length) {
    Bytes message{0xF0, 0x7D};
    while (message.size() < length - 1) {
        message.push_back(static_cast<std::uint8_t>(message.size() & 0x7F));
    }
    message.push_back(0xF7);
    return message;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// name becomes the test's suffix, stream is the raw input, and expected is every message dispatch
// must see, in order, however the stream is split.
struct FramingCase {
    std::string name;
    Bytes stream;
    Messages expected;
};

// Lets gtest print a failing case by its name instead of dumping the byte vectors.
void PrintTo(const FramingCase& framingCase, std::ostream* out) {
    *out << framingCase.name;
}

// Sysex lengths bracket the limit: 64 bytes are framed, while 65 and 300 are dropped up to their
// F7 and framing goes on. Real-time bytes come out at once, ahead of what they interrupt, and keep
// the running status; sysex and system common end it, so a later 3E 7F yields nothing.
std::vector<FramingCase> Cases() {
    return {
        {"RunningStatus", {0xB0, 0x10, 0x01, 0x10, 0x02}, {{0xB0, 0x10, 0x01}, {0xB0, 0x10, 0x02}}},
        {"RunningStatusTwoByteMessages",
         {0xC3, 0x05, 0x06, 0xD1, 0x40},
         {{0xC3, 0x05}, {0xC3, 0x06}, {0xD1, 0x40}}},
        {"ANewStatusReplacesTheRunningStatus",
         {0x90, 0x3C, 0x7F, 0x3E, 0x00, 0xB6, 0x12, 0x41, 0x13, 0x3F},
         {{0x90, 0x3C, 0x7F}, {0x90, 0x3E, 0x00}, {0xB6, 0x12, 0x41}, {0xB6, 0x13, 0x3F}}},
        {"UnfinishedMessageYieldsNothing", {0xB0, 0x10}, {}},
        {"StrayDataIsDroppedAndTheRestFramedAtOnce",
         {0x40, 0x90, 0x3C, 0x7F},
         {{0x90, 0x3C, 0x7F}}},
        {"RealTimeBetweenMessagesKeepsTheRunningStatus",
         {0x90, 0x3C, 0x7F, 0xF8, 0x3E, 0x7F},
         {{0x90, 0x3C, 0x7F}, {0xF8}, {0x90, 0x3E, 0x7F}}},
        {"RealTimeInsideAMessage",
         {0xB0, 0x10, 0xF8, 0x01, 0xFE, 0x11, 0xFF, 0x02},
         {{0xF8}, {0xB0, 0x10, 0x01}, {0xFE}, {0xFF}, {0xB0, 0x11, 0x02}}},
        {"RealTimeInsideASysex",
         {0xF0, 0x7D, 0xF8, 0x25, 0x03, 0xFA, 0xF7},
         {{0xF8}, {0xFA}, {0xF0, 0x7D, 0x25, 0x03, 0xF7}}},
        {"ElevenByteSysex", Sysex(11), {Sysex(11)}},
        {"SysexOf64Bytes", Sysex(64), {Sysex(64)}},
        {"SysexOf65BytesIsDroppedAndFramingGoesOn",
         Join({Sysex(65), {0x90, 0x3C, 0x7F}}),
         {{0x90, 0x3C, 0x7F}}},
        {"LongSysexIsDroppedUpToItsF7",
         Join({{0xB0, 0x10, 0x01}, Sysex(300), {0xB0, 0x10, 0x02}, Sysex(64)}),
         {{0xB0, 0x10, 0x01}, {0xB0, 0x10, 0x02}, Sysex(64)}},
        {"RealTimeInsideADroppedSysexStillArrives",
         Join({{0xF0}, Bytes(70, 0x01), {0xF8, 0xF7}}),
         {{0xF8}}},
        {"SysexEndsTheRunningStatus",
         Join({{0x90, 0x3C, 0x7F}, Sysex(5), {0x3E, 0x7F}}),
         {{0x90, 0x3C, 0x7F}, Sysex(5)}},
        {"AStatusByteAbandonsAnUnfinishedSysex",
         {0xF0, 0x7D, 0x01, 0x90, 0x3C, 0x7F, 0xF7},
         {{0x90, 0x3C, 0x7F}}},
        {"ASecondF0AbandonsTheFirst", {0xF0, 0x01, 0xF0, 0x02, 0xF7}, {{0xF0, 0x02, 0xF7}}},
        {"AStatusByteAbandonsAnUnfinishedMessage",
         {0x90, 0x3C, 0xB0, 0x10, 0x01},
         {{0xB0, 0x10, 0x01}}},
        {"SystemCommonMessages",
         {0xF2, 0x01, 0x02, 0xF1, 0x05, 0xF3, 0x02, 0xF6},
         {{0xF2, 0x01, 0x02}, {0xF1, 0x05}, {0xF3, 0x02}, {0xF6}}},
        {"SystemCommonEndsTheRunningStatus",
         {0x90, 0x3C, 0x7F, 0xF6, 0x3E, 0x7F, 0xF1, 0x05, 0x06},
         {{0x90, 0x3C, 0x7F}, {0xF6}, {0xF1, 0x05}}},
        {"UndefinedStatusAndLoneF7AreDropped",
         {0xF4, 0x01, 0xF5, 0xF7, 0x02, 0x80, 0x3C, 0x00},
         {{0x80, 0x3C, 0x00}}},
    };
}

class VNL_IOProcessorFramingTest : public ::testing::TestWithParam<FramingCase> {};

template <typename Recorder>
void ExpectWholeStream(const FramingCase& framingCase) {
    DriverContext processorContext;
    Recorder processor{processorContext};
    processor.feed(framingCase.stream);
    EXPECT_EQ(processor.dispatched, framingCase.expected);
}

// Whatever the split, the messages come out once, whole and in order, each as
// soon as its last byte has arrived: after the first read exactly what the
// first part alone frames.
template <typename Recorder>
void ExpectSplitAtEveryOffset(const FramingCase& framingCase) {
    const Bytes& stream = framingCase.stream;
    // split also takes 0 and stream.size(), so an empty first read and an empty second read are
    // both covered.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE("split at " + std::to_string(split));
        const Bytes first(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(split));
        const Bytes second(stream.begin() + static_cast<std::ptrdiff_t>(split), stream.end());
        Messages firstAlone;
        {
            // A separate recorder fed only the first part shows what that prefix frames by itself,
            // so no prefix expectations are written by hand.
            DriverContext referenceContext;
            Recorder reference{referenceContext};
            reference.feed(first);
            firstAlone = reference.dispatched;
        }
        DriverContext processorContext;
        Recorder processor{processorContext};
        processor.feed(first);
        EXPECT_EQ(processor.dispatched, firstAlone);
        // After the second read the list must equal the full expectation, so nothing is framed
        // twice or lost at the seam.
        processor.feed(second);
        EXPECT_EQ(processor.dispatched, framingCase.expected);
    }
}

// Each byte is its own read, so every message longer than one byte is built up across calls.
template <typename Recorder>
void ExpectOneByteAtATime(const FramingCase& framingCase) {
    DriverContext processorContext;
    Recorder processor{processorContext};
    for (const std::uint8_t byte : framingCase.stream) {
        processor.feed({byte});
    }
    EXPECT_EQ(processor.dispatched, framingCase.expected);
}

// Both recorders run every case, so the two dispatch paths must frame identically.
TEST_P(VNL_IOProcessorFramingTest, WholeStream) {
    ExpectWholeStream<FramingRecorder>(GetParam());
    ExpectWholeStream<DirectRecorder>(GetParam());
}

TEST_P(VNL_IOProcessorFramingTest, SplitAcrossTwoReadsAtEveryOffset) {
    ExpectSplitAtEveryOffset<FramingRecorder>(GetParam());
    ExpectSplitAtEveryOffset<DirectRecorder>(GetParam());
}

TEST_P(VNL_IOProcessorFramingTest, OneByteAtATime) {
    ExpectOneByteAtATime<FramingRecorder>(GetParam());
    ExpectOneByteAtATime<DirectRecorder>(GetParam());
}

// The lambda makes each case's name the test name, so names must stay unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, VNL_IOProcessorFramingTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// A 65-byte sysex is one byte over the limit and must be logged. Then the status 90 after F0 01
// abandons that sysex, which must be logged as interrupted.
TEST(VNL_IOProcessorFraming, DroppedSysexIsLogged) {
    vnl::log::Capture log;
    DriverContext processorContext;
    FramingRecorder processor{processorContext};
    processor.feed(Sysex(65));
    EXPECT_TRUE(log.contains("more than 64 bytes")) << log.all();
    processor.feed({0xF0, 0x01, 0x90, 0x3C, 0x7F});
    EXPECT_TRUE(log.contains("interrupted")) << log.all();
}

// A run of notes, n messages of three bytes.
Bytes Notes(std::size_t n) {
    Bytes stream;
    for (std::size_t i = 0; i < n; ++i) {
        stream.insert(stream.end(), {0x90, static_cast<std::uint8_t>(i & 0x7F),
                                     static_cast<std::uint8_t>((i >> 7) & 0x7F)});
    }
    return stream;
}

// Cuts the first count three-byte messages out of a Notes stream; count must not exceed the notes
// in stream.
Messages NotesAsMessages(const Bytes& stream, std::size_t count) {
    Messages messages;
    for (std::size_t i = 0; i < count; ++i) {
        messages.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(3 * i),
                              stream.begin() + static_cast<std::ptrdiff_t>(3 * i + 3));
    }
    return messages;
}

template <typename Recorder>
void ExpectFramedWhole(const Bytes& stream, const Messages& expected) {
    DriverContext processorContext;
    Recorder processor{processorContext};
    processor.feed(stream);
    EXPECT_EQ(processor.dispatched, expected);
}

TEST(VNL_IOProcessorFraming, AnInputLargerThanTheRingIsFramedWhole) {
    const Bytes stream = Notes(40000);  // 120000 bytes, almost four rings
    // Both recorders must dispatch all 40000 notes from one read bigger than the ring.
    ExpectFramedWhole<FramingRecorder>(stream, NotesAsMessages(stream, 40000));
    ExpectFramedWhole<DirectRecorder>(stream, NotesAsMessages(stream, 40000));
}

TEST(VNL_IOProcessorFraming, AFullRingRefusesNewBytesAndKeepsTheUnreadOnes) {
    vnl::log::Capture log;
    const Bytes stream = Notes(12000);  // 36000 bytes
    DriverContext processorContext;
    // Held by unique_ptr so reset can destroy the processor before the last log check.
    auto processor = std::make_unique<FramingRecorder>(processorContext);
    processor->stalled = true;
    processor->feed(stream);
    // 36000 bytes minus the 3233 refused leaves 32767 in the ring, since the stalled framer takes
    // nothing out.
    EXPECT_TRUE(log.contains("input from the unit: 3233 byte(s) dropped (the input ring is full"))
        << log.all();
    // The ring is still full, so these 3 bytes are refused too, and nothing is dispatched while
    // stalled.
    processor->feed({0x90, 0x01, 0x02});
    EXPECT_TRUE(processor->dispatched.empty());

    processor->stalled = false;
    processor->feed({});
    // Only whole notes among the held bytes are dispatched; the leftover bytes of a note cut by
    // the ring stay unframed.
    const std::size_t whole = vnl::common::CCircularBuffer::kMaxHeld / 3;
    EXPECT_EQ(processor->dispatched, NotesAsMessages(stream, whole));
    // The second refusal is told with the total once the processor goes.
    processor.reset();
    // 3233 + 3 gives the total of 3236, and the 3 are the bytes refused after the first log line.
    EXPECT_TRUE(log.contains("3236 byte(s) dropped in all (3 since the last line")) << log.all();
}

}  // namespace
