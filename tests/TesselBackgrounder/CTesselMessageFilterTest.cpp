// The relay filter over what a client sends: framing across reads, and the
// repeats and unanswered switches it drops.

#include "TesselBackgrounder/CTesselMessageFilter.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ByteStrings.h"

namespace message_filter_test {

using vnl::test_support::ByteString;
using vnl::test_support::Concat;

// The unit's exclusive commands: misc switch, timecode digits, decimal points.
ByteString Switch(std::uint8_t number, std::uint8_t state) {
    // The switch number and state sit at fixed places after the four-byte header, so this
    // exclusive form and the three-byte 0xBF form can share one remembered state, as the "both
    // forms" case below shows.
    return {0xF0, 0x7D, 0x25, 'B', number, state, 0xF7};
}
ByteString Digits(const char (&digits)[9]) {
    // Takes only the first eight characters of the nine-byte literal, leaving out its terminating
    // NUL, so each message is 4 + 8 + 1 = 13 bytes.
    return Concat({{0xF0, 0x7D, 0x25, 'I'}, ByteString(digits, digits + 8), {0xF7}});
}
ByteString Points(std::uint8_t first, std::uint8_t second) {
    return {0xF0, 0x7D, 0x25, 'J', first, second, 0xF7};
}

// Every read goes to the same filter in order, and all output is appended to one buffer, so what
// the filter keeps between calls (an unfinished message, remembered states) carries from one read
// to the next as it would across socket reads.
ByteString FilterReads(CTesselMessageFilter& filter, const std::vector<ByteString>& reads) {
    ByteString out;
    for (const auto& read : reads)
        filter.Filter(read, out);
    return out;
}

// One table row: a label printed on failure, the reads given one after another to a fresh filter,
// and the exact bytes that must come out.
struct Case {
    const char* what;
    std::vector<ByteString> reads;
    ByteString expected;
};

TEST(CTesselMessageFilterTest, PassesWhatChangesTheUnit) {
    const ByteString on5{0xBF, 0x12, 0x05}, off5{0xBF, 0x13, 0x05};
    const ByteString noteOn{0x90, 0x3C, 0x7F};
    const std::vector<Case> cases = {
        {"a repeated switch state passes once", {Concat({on5, on5})}, on5},
        {"each change of state passes", {Concat({on5, off5, on5})}, Concat({on5, off5, on5})},
        {"a switch that does not answer MIDI", {{0xBF, 0x12, 0x0A}}, {}},
        {"a switch beyond the table always passes",
         {{0xBF, 0x12, 0x40, 0xBF, 0x12, 0x40}},
         {0xBF, 0x12, 0x40, 0xBF, 0x12, 0x40}},
        {"both forms of a switch share its state", {on5, Switch(5, 1)}, on5},
        {"exclusive form of an unanswered switch", {Switch(10, 1)}, {}},
        {"repeated digits pass once, a changed digit again",
         {Digits("01020304"), Digits("01020304"), Digits("01020305")},
         Concat({Digits("01020304"), Digits("01020305")})},
        {"decimal points with one byte changed",
         {Points(1, 2), Points(1, 2), Points(3, 2)},
         Concat({Points(1, 2), Points(3, 2)})},
        {"leading data bytes", {{0x3C, 0x7F, 0x90, 0x3C, 0x7F}}, noteOn},
        {"an unfinished message waits for the next read", {{0x90, 0x3C}}, {}},
        {"a message split across reads", {{0x90, 0x3C}, {0x7F}}, noteOn},
        {"a lone two-byte message passes at once", {{0xF1, 0x23}}, {0xF1, 0x23}},
        {"an exclusive message still open", {{0xF0, 0x7D, 0x25, 0x43}}, {}},
        {"a clock byte before a switch", {{0xF8, 0xBF, 0x12, 0x01}}, {0xF8, 0xBF, 0x12, 0x01}},
        {"running status repeats the switch state",
         {{0xBF, 0x12, 0x05, 0x12, 0x05, 0x13, 0x05}},
         Concat({on5, off5})},
        {"a real-time byte inside a message", {{0xBF, 0xF8, 0x12, 0x05}}, {0xF8, 0xBF, 0x12, 0x05}},
        {"a three-byte exclusive message", {{0xF0, 0x7D, 0xF7}}, {0xF0, 0x7D, 0xF7}},
        {"an exclusive message cut before its command",
         {{0xF0, 0x7D, 0x25, 0xF7}},
         {0xF0, 0x7D, 0x25, 0xF7}},
        {"a switch command too short to filter passes each time",
         {{0xF0, 0x7D, 0x25, 'B', 0x05, 0xF7}, {0xF0, 0x7D, 0x25, 'B', 0x05, 0xF7}},
         {0xF0, 0x7D, 0x25, 'B', 0x05, 0xF7, 0xF0, 0x7D, 0x25, 'B', 0x05, 0xF7}},
        {"other commands pass", {Points(1, 2), {0xF0, 0x7D, 0x25, 'D', 1, 0xF7}},
         Concat({Points(1, 2), {0xF0, 0x7D, 0x25, 'D', 1, 0xF7}})},
    };
    // Each row gets a new filter so no remembered state or half-read message leaks from one row
    // into the next.
    for (const auto& c : cases) {
        CTesselMessageFilter filter;
        EXPECT_EQ(FilterReads(filter, c.reads), c.expected) << c.what;
    }
}

TEST(CTesselMessageFilterTest, AStreamSplitAtAnyOffsetFiltersAsAWhole) {
    // The stream mixes a stray data byte, running status, exclusive commands, a program change, a
    // clock byte and a note, so the cut points land inside and between many kinds of message.
    const ByteString stream = Concat({{0x3C}, {0xBF, 0x12, 0x05}, {0x13, 0x05}, Digits("00112233"),
                                      {0xC2, 0x07}, {0xF8}, Switch(5, 1), Points(0, 1),
                                      {0x90, 0x3C, 0x7F}});
    CTesselMessageFilter whole;
    // The unsplit stream gives the reference output; every two-read split must give it back byte
    // for byte.
    const ByteString expected = FilterReads(whole, {stream});
    // The cut runs up to and including stream.size(), so a split with an empty first read and one
    // with an empty second read are both covered.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        CTesselMessageFilter filter;
        EXPECT_EQ(FilterReads(filter, {ByteString(stream.begin(), stream.begin() + cut),
                                       ByteString(stream.begin() + cut, stream.end())}),
                  expected)
            << "cut at " << cut;
    }
}

// What it keeps back it counts in bytes, each under its reason in words.
TEST(CTesselMessageFilterTest, CountsWhatItKeepsBackByReason) {
    CTesselMessageFilter filter;
    // kMaxMessageSize + 8 bytes framed by 0xF0 and 0xF7 is eight over the limit, and the whole
    // message, framing included, is counted under the over-long reason.
    ByteString huge(CMessageFilter::kMaxMessageSize + 8, 0x01);
    huge.front() = 0xF0;
    huge.back() = 0xF7;
    const ByteString stray{0x3C}, cut{0xF0, 0x7D, 0x01, 0x02, 0x03}, strayEnd{0xF7};
    const ByteString note{0x90, 0x3C, 0x7F};
    // Only the note and the first Switch(5, 1) come out; the second Switch(5, 1) repeats the state
    // the first one set.
    EXPECT_EQ(FilterReads(filter, {huge, stray, cut, note, strayEnd, Switch(5, 1), Switch(5, 1)}),
              Concat({note, Switch(5, 1)}));
    // Summing by reason text lets the checks hold whether a reason shows up in one entry or in
    // several.
    std::map<std::string, std::uint64_t> kept;
    for (const auto& reason : filter.KeptBytes())
        kept[reason.why] += reason.bytes;
    EXPECT_EQ(kept["a system-exclusive message longer than 4096 bytes"], huge.size());
    EXPECT_EQ(kept["not MIDI: a data byte without a status"], stray.size());
    // All five bytes of cut count as cut short because the note's 0x90 status byte ends the
    // exclusive message before any 0xF7.
    EXPECT_EQ(kept["a message cut short by the next status byte"], cut.size());
    EXPECT_EQ(kept["not MIDI: an end of system-exclusive without its start"], strayEnd.size());
    EXPECT_EQ(kept["they repeat a state the unit already shows"], Switch(5, 1).size());
}

// A message sent with running status comes out with its status byte, one
// byte more than the client sent: what is kept back of it, and what a run
// stands for, count the bytes the client sent.
TEST(CTesselMessageFilterTest, RunningStatusCountsTheBytesTheClientSent) {
    CTesselMessageFilter filter;
    // One status byte and three data pairs: the first message passes, and the two running-status
    // pairs repeat its state.
    const ByteString repeats{0xBF, 0x12, 0x05, 0x12, 0x05, 0x12, 0x05};
    const ByteString notes{0x90, 0x3C, 0x7F, 0x3D, 0x7F, 0x3E, 0x7F};
    std::vector<std::pair<ByteString, std::size_t>> runs;
    const auto onRun = [&](std::span<const std::uint8_t> run, std::size_t sent) {
        runs.emplace_back(ByteString(run.begin(), run.end()), sent);
    };
    // The second argument caps the length of a run; with kMaxMessageSize the three notes share one
    // run of 9 bytes that stands for the 7 bytes sent.
    filter.Filter(repeats, CMessageFilter::kMaxMessageSize, onRun);
    filter.Filter(notes, CMessageFilter::kMaxMessageSize, onRun);
    // Runs cut at every message: each stands for what the client sent of it.
    filter.Filter(notes, 3, onRun);
    const std::vector<std::pair<ByteString, std::size_t>> expected{
        {{0xBF, 0x12, 0x05}, 3}, {{0x90, 0x3C, 0x7F, 0x90, 0x3D, 0x7F, 0x90, 0x3E, 0x7F}, 7},
        {{0x90, 0x3C, 0x7F}, 3}, {{0x90, 0x3D, 0x7F}, 2},
        {{0x90, 0x3E, 0x7F}, 2},
    };
    EXPECT_EQ(runs, expected);
    // The two dropped repeats count as 2 bytes each, as they were sent, not as 3.
    EXPECT_EQ(filter.HeldBackBytes(CMessageFilter::Verdict::Repeat), 4u);
    // 4 matches the two status bytes put back in each of the two passes over notes.
    EXPECT_EQ(filter.RepeatedStatusBytes(), 4u);
}

TEST(CTesselMessageFilterTest, InitializeForgetsEveryState) {
    CTesselMessageFilter filter;
    const std::vector<ByteString> reads = {{0xBF, 0x12, 0x05}, Digits("12345678"), Points(1, 1)};
    const ByteString first = FilterReads(filter, reads);
    // Every state the reads set is already shown, so the second pass gives nothing.
    EXPECT_TRUE(FilterReads(filter, reads).empty());
    filter.Initialize();
    // After Initialize the same reads pass exactly as on the first pass.
    EXPECT_EQ(FilterReads(filter, reads), first);
}

}  // namespace message_filter_test
