/*
 * Tests the wire records of the remote messaging layer. Each SMessageSpec subclass must Serialize
 * to an exact layout of little-endian 32-bit fields, zero-ended text and counted blocks, read its
 * own output back with Deserialize, and refuse truncated or out-of-range payloads while leaving
 * its fields unchanged. LE, Text and Concat build the expected bytes. Smaller tests cover the
 * big-endian buffer routines, the bounded write stream and client port names.
 */
#include "VNLCommon/VNL_RemoteMessaging.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/UFromBuffer.h"
#include "VNLCommon/UToBuffer.h"
#include "VNLCommon/VNL_SimpleWriteStream.h"
#include "tests/support/ByteStrings.h"

namespace vnl::common {
namespace {

using test_support::Concat;
using test_support::Text;
using Bytes = test_support::ByteString;

Bytes LE(std::uint32_t value) {
    return test_support::LittleEndian(value);
}

// Serializes a record and also checks that SerialBufferSize predicted its length, so every wire
// case tests both.
Bytes Wire(SMessageSpec&& record) {
    const auto bytes = record.Serialize();
    EXPECT_EQ(bytes.size(), record.SerialBufferSize());
    return {bytes.begin(), bytes.end()};
}

// Builds a target window from its name and that name's UTF-16 units; every other field keeps its
// default.
VNL_Driver_TargetWindowInfo Target(std::string name, std::u16string units) {
    VNL_Driver_TargetWindowInfo target;
    target.name = std::move(name);
    target.nameUTF16 = std::move(units);
    return target;
}

// The bytes are built by a function called inside the test, so the EXPECT in Wire is reported
// against the running case.
struct WireCase {
    const char* what;
    std::function<Bytes()> build;
    Bytes expected;
};

void PrintTo(const WireCase& c, std::ostream* os) {
    *os << c.what;
}

class RecordWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(RecordWire, SerialisesToTheSharedLayout) {
    EXPECT_EQ(GetParam().build(), GetParam().expected);
}

// The first case, SControlSpec(3, 5, -1, 0), takes group, control, value and axis in that order;
// it is written as group 3, control 5, axis 0, then value -1 as FF FF FF FF. The FourCharCode
// cases show the characters written last first, so "KeyG" appears as GyeK.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordWire,
    ::testing::Values(
        WireCase{"control: value before axis in the arguments, after it on the wire",
                 [] { return Wire(SControlSpec(3, 5, -1, 0)); },
                 {3, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        WireCase{"control selected by the editor", [] { return Wire(SControlSpec(4, 2, 1, 0)); },
                 {4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        WireCase{"current control", [] { return Wire(SCurrentControlInfoSpec(1, 2, 3, 0x104)); },
                 Concat({LE(1), LE(2), LE(3), LE(0x104)})},
        WireCase{"client identifier: characters in reverse order",
                 [] { return Wire(SPortConnectDisconnectSpec(kEditorClientID)); },
                 Text("lseT")},
        WireCase{"three flags", [] { return Wire(SThreeIntSpec(1, 0, 1)); },
                 Concat({LE(1), LE(0), LE(1)})},
        WireCase{"point and size truncated toward zero",
                 [] { return Wire(SPointSizeSpec(10.9, -3.7, 100.2, 50)); },
                 Concat({LE(10), LE(static_cast<std::uint32_t>(-3)), LE(100), LE(50)})},
        WireCase{"coordinates past the 32-bit range are held to it",
                 [] { return Wire(STargetPointSizeSpec(2, 1e12, -1e12, 0.0 / 0.0, 7)); },
                 Concat({LE(2), LE(0x7FFFFFFF), LE(0x80000000), LE(0), LE(7)})},
        WireCase{"relay closed", [] { return Wire(SServerPortSpec(FourCharCode("????"), -1)); },
                 Concat({Text("????"), LE(0xFFFFFFFF)})},
        WireCase{"relay bytes, odd count: one fill byte",
                 [] { return Wire(SServerSpec(FourCharCode("KeyG"), Bytes{0x90, 0x3C, 0x7F})); },
                 Concat({Text("GyeK"), LE(3), {0x90, 0x3C, 0x7F, 0}})},
        WireCase{"relay without bytes", [] { return Wire(SServerSpec(7, {})); },
                 Concat({LE(7), LE(0)})},
        WireCase{"window by title, partial", [] { return Wire(SWindowRequestSpec("Viewer", true)); },
                 {1, 0, 0, 0, 0x56, 0x69, 0x65, 0x77, 0x65, 0x72, 0}},
        WireCase{"window request made empty sends nothing",
                 [] { return Wire(SWindowRequestSpec()); }, {}},
        WireCase{"no target windows", [] { return Wire(STargetWindowRequestSpec()); }, LE(0)},
        WireCase{"one target window, signed offset",
                 [] {
                     // Expected layout: count, name and its zero, UTF-16 unit count and units
                     // little-endian, x truncated to -2, y, the right anchor written as 5, then a
                     // zero field and a zero alternative marker.
                     VNL_Driver_TargetWindowInfo target = Target("Ab", u"A\u00E9");
                     target.x = -2.5;
                     target.y = 3;
                     target.anchor = VNL_Driver_TargetWindowInfo::kAnchorRight;
                     const VNL_Driver_TargetWindowInfo targets[] = {target};
                     return Wire(STargetWindowRequestSpec(targets));
                 },
                 Concat({LE(1), Text("Ab"), {0}, LE(2), {'A', 0, 0xE9, 0},
                         LE(static_cast<std::uint32_t>(-2)), LE(3), LE(5), LE(0), LE(0)})},
        WireCase{"target name over 255 characters sends nothing",
                 [] {
                     // A 256-character name is past the 255 limit, so the whole request serializes
                     // to nothing rather than being cut short.
                     const VNL_Driver_TargetWindowInfo targets[] = {Target(std::string(256, 'x'), u"")};
                     return Wire(STargetWindowRequestSpec(targets));
                 },
                 {}},
        WireCase{"unit address", [] { return Wire(SResetSocketSpec("127.0.0.7", 23)); },
                 Concat({Text("127.0.0.7"), {0}, LE(23)})},
        WireCase{"empty address: a lone zero, then the port",
                 [] { return Wire(SResetSocketSpec("", 23)); }, Concat({{0}, LE(23)})},
        WireCase{"address that is not ASCII is written empty",
                 [] { return Wire(SResetSocketSpec("unit\xC3\xA9", 5004)); },
                 Concat({{0}, LE(5004)})},
        WireCase{"address over 31 characters is written empty",
                 [] { return Wire(SResetSocketSpec(std::string(32, '1'), 5004)); },
                 Concat({{0}, LE(5004)})}));

TEST(TargetWindowRequest, SerialSizeCountsEveryBlock) {
    // For "Viewer": 4 for the count, 6 name characters, 12 bytes of UTF-16, and 25 for the name's
    // zero, the 4-byte unit count and five 4-byte fields.
    VNL_Driver_TargetWindowInfo target = Target("Viewer", u"Viewer");
    const VNL_Driver_TargetWindowInfo plain[] = {target};
    EXPECT_EQ(STargetWindowRequestSpec(plain).SerialBufferSize(), 4u + 6 + 12 + 25);

    target.hasAlternative = true;
    target.alternativeName = "Time";
    target.alternativeNameUTF16 = u"Time";
    const VNL_Driver_TargetWindowInfo withAlternative[] = {target};
    // The alternative adds 17 bytes: 4 characters, a zero, a 4-byte unit count and 8 bytes of
    // UTF-16, so 47 + 17 = 64.
    STargetWindowRequestSpec request(withAlternative);
    EXPECT_EQ(request.SerialBufferSize(), 64u);
    EXPECT_EQ(request.Serialize().size(), 64u);
}

TEST(TargetWindowRequest, ReadsBackWhatWasWritten) {
    VNL_Driver_TargetWindowInfo left = Target("Canvas", u"Canvas");
    left.x = -40;
    left.y = -12;
    left.anchor = VNL_Driver_TargetWindowInfo::kAnchorLeft;
    left.flag = true;
    VNL_Driver_TargetWindowInfo withAlternative = Target("Timeline", u"");
    withAlternative.hasAlternative = true;
    withAlternative.alternativeName = "Canvas";
    withAlternative.alternativeNameUTF16 = u"Canvas";
    withAlternative.y = 90;
    // Negative whole coordinates, the left anchor, the flag, an empty UTF-16 name and an
    // alternative name all have to survive the round trip.
    const VNL_Driver_TargetWindowInfo targets[] = {left, withAlternative};
    STargetWindowRequestSpec sent(targets);

    STargetWindowRequestSpec received;
    ASSERT_TRUE(received.Deserialize(sent.Serialize()));
    ASSERT_EQ(received.Targets().size(), 2u);
    EXPECT_EQ(received.Targets()[0], left);
    EXPECT_EQ(received.Targets()[1], withAlternative);
    EXPECT_EQ(received.SerialBufferSize(), sent.SerialBufferSize());
}

TEST(FixedRecords, ReadBackWhatWasWrittenAndIgnoreExtraBytes) {
    SControlSpec sent(21, 3, -64, 1);
    // The extra trailing byte checks that a fixed record reads its 16 bytes and ignores whatever
    // follows.
    Bytes payload = Wire(SControlSpec(sent));
    payload.push_back(0xEE);
    SControlSpec received;
    ASSERT_TRUE(received.Deserialize(payload));
    EXPECT_EQ(received.group, 21u);
    EXPECT_EQ(received.control, 3u);
    EXPECT_EQ(received.axis, 1u);
    EXPECT_EQ(received.value, -64);

    SServerPortSpec port;
    ASSERT_TRUE(port.Deserialize(Wire(SServerPortSpec(FourCharCode("Tesl"), -1))));
    EXPECT_EQ(port.signature, FourCharCode("Tesl"));
    // A port of -1 written to the wire reads back as kClosePort.
    EXPECT_EQ(port.port, SServerPortSpec::kClosePort);
}

TEST(ServerRecord, TakesExactlyTheCountedBytes) {
    SServerSpec received;
    // Count 3 takes bytes 1, 2 and 3; 0xAA is the fill byte. The size is 4 + 4 + 3 + 1 = 12.
    ASSERT_TRUE(received.Deserialize(Concat({LE(9), LE(3), {1, 2, 3, 0xAA}})));
    EXPECT_EQ(received.ServerID(), 9u);
    EXPECT_EQ(Bytes(received.Bytes().begin(), received.Bytes().end()), (Bytes{1, 2, 3}));
    EXPECT_EQ(received.SerialBufferSize(), 12u);
    // The fill byte is not needed to read the bytes.
    ASSERT_TRUE(received.Deserialize(Concat({LE(9), LE(1), {0x42}})));
    EXPECT_EQ(received.Bytes().size(), 1u);
}

TEST(ResetSocketRecord, ReadsTheFullAndThePortOnlyForm) {
    SResetSocketSpec full;
    ASSERT_TRUE(full.Deserialize(Concat({Text("127.0.1.20"), {0}, LE(5004)})));
    EXPECT_EQ(full.Address(), "127.0.1.20");
    EXPECT_EQ(full.Port(), 5004u);

    SResetSocketSpec portOnly;
    // Four bytes on their own are read as the port, with an empty address.
    ASSERT_TRUE(portOnly.Deserialize(LE(6000)));
    EXPECT_EQ(portOnly.Address(), "");
    EXPECT_EQ(portOnly.Port(), 6000u);
}

TEST(WindowRequestRecord, ReadsFlagAndName) {
    SWindowRequestSpec received;
    // A flag of 2 reads as partial just as 1 does.
    ASSERT_TRUE(received.Deserialize(Concat({LE(2), Text("Color:"), {0}})));
    EXPECT_TRUE(received.Partial());
    EXPECT_EQ(received.Name(), "Color:");
}

// Payloads no reader may take: each is refused and leaves the record as it was.
struct MalformedCase {
    const char* what;
    std::function<std::unique_ptr<SMessageSpec>()> make;
    Bytes payload;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.what;
}

class MalformedPayload : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedPayload, IsRefusedAndChangesNothing) {
    const MalformedCase& c = GetParam();
    std::unique_ptr<SMessageSpec> record = c.make();
    // Serialize before and after stands for the record's state: a refused payload must leave it
    // byte for byte the same.
    const auto before = record->Serialize();
    const Bytes original(before.begin(), before.end());

    EXPECT_FALSE(record->Deserialize(c.payload));
    const auto after = record->Serialize();
    EXPECT_EQ(Bytes(after.begin(), after.end()), original);
}

template <class Record, class... Args>
std::function<std::unique_ptr<SMessageSpec>()> Make(Args... args) {
    return [=] { return std::make_unique<Record>(args...); };
}

// One complete target entry: the name, its zero, the unit count and that many units filled with
// 'u', then zero x and y, the anchor, a zero field and the alternative marker. Each malformed case
// bends one of these.
Bytes TargetBlock(const std::string& name, std::uint32_t units, std::uint32_t anchor,
                  std::uint32_t hasAlternative) {
    Bytes block = Concat({Text(name), {0}, LE(units)});
    block.resize(block.size() + 2 * units, 'u');
    return Concat({block, LE(0), LE(0), LE(anchor), LE(0), LE(hasAlternative)});
}

// Worked case for the last target: its 24 zero bytes read as an empty name's zero (1), a zero unit
// count (4) and four zero fields (16), 21 in all, leaving 3 bytes where the alternative marker
// needs 4.
INSTANTIATE_TEST_SUITE_P(
    Readers, MalformedPayload,
    ::testing::Values(
        MalformedCase{"control record one byte short", Make<SControlSpec>(1u, 2u, 3, 4u),
                      Bytes(15, 0)},
        MalformedCase{"one-int record from an empty payload", Make<SOneIntSpec>(5u), {}},
        MalformedCase{"target point and size short",
                      Make<STargetPointSizeSpec>(1u, 1.0, 2.0, 3.0, 4.0), Bytes(19, 0)},
        MalformedCase{"relay header cut", Make<SServerSpec>(1u, Bytes{1}), Bytes(7, 0)},
        MalformedCase{"relay count past the payload", Make<SServerSpec>(1u, Bytes{1}),
                      Concat({LE(1), LE(4), {1, 2, 3}})},
        MalformedCase{"relay count of four thousand million", Make<SServerSpec>(1u, Bytes{1}),
                      Concat({LE(1), LE(0xFFFFFFFF), {1, 2}})},
        MalformedCase{"window request without a name", Make<SWindowRequestSpec>("Viewer", false),
                      LE(1)},
        MalformedCase{"window name without its zero", Make<SWindowRequestSpec>("Viewer", false),
                      Concat({LE(1), Text("Viewer")})},
        MalformedCase{"target count the payload cannot hold", Make<STargetWindowRequestSpec>(),
                      Concat({LE(1000000), TargetBlock("A", 0, 5, 0)})},
        MalformedCase{"target name without its zero", Make<STargetWindowRequestSpec>(),
                      Concat({LE(1), Bytes(40, 'n')})},
        MalformedCase{"target name of 256 characters", Make<STargetWindowRequestSpec>(),
                      Concat({LE(1), TargetBlock(std::string(256, 'n'), 0, 5, 0)})},
        MalformedCase{"target with 1025 UTF-16 units", Make<STargetWindowRequestSpec>(),
                      Concat({LE(1), TargetBlock("A", 1025, 5, 0)})},
        MalformedCase{"target units past the payload", Make<STargetWindowRequestSpec>(),
                      Concat({LE(1), Text("A"), {0}, LE(1000), Bytes(30, 'u')})},
        MalformedCase{"target anchor wider than a byte", Make<STargetWindowRequestSpec>(),
                      Concat({LE(1), TargetBlock("A", 0, 256, 0)})},
        MalformedCase{"alternative name announced but missing", Make<STargetWindowRequestSpec>(),
                      Concat({LE(1), TargetBlock("A", 0, 5, 1)})},
        MalformedCase{"second target cut short", Make<STargetWindowRequestSpec>(),
                      Concat({LE(2), TargetBlock("A", 0, 5, 0), Bytes(24, 0)})},
        MalformedCase{
            "reset socket shorter than a port", Make<SResetSocketSpec>("127.0.0.1", 23u), {1, 2, 3}},
        MalformedCase{"reset address without a zero in 32 bytes",
                      Make<SResetSocketSpec>("127.0.0.1", 23u), Concat({Bytes(36, '1'), LE(23)})},
        MalformedCase{"reset port cut after the address", Make<SResetSocketSpec>("127.0.0.1", 23u),
                      Concat({Text("127.0.0.2"), {0}, {23, 0}})}));

// These routines are big-endian, unlike the records above: {0, 0, 1, 2} reads as 0x102 = 258.
TEST(BigEndianRoutines, ReadAndWriteMostSignificantFirst) {
    const std::uint8_t shortBytes[] = {0x12, 0x34};
    EXPECT_EQ(UFromBuffer::GetShort(shortBytes), 0x1234);
    const std::uint8_t longBytes[] = {0, 0, 1, 2};
    EXPECT_EQ(UFromBuffer::GetLong(longBytes), 258u);
    std::uint8_t out[4] = {};
    UToBuffer::StoreLong(258, out);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0, 0, 1, 2}));
}

TEST(SimpleWriteStream, RefusesWhatDoesNotFitWhole) {
    // A stream of capacity 4 writes shorts low byte first and refuses any write that would pass
    // the end instead of writing part of it.
    VNL_SimpleWriteStream stream(4);
    EXPECT_TRUE(stream.WriteShort(0x0102));
    EXPECT_TRUE(stream.WriteShort(0x0304));
    EXPECT_FALSE(stream.WriteByte(5));
    EXPECT_EQ(Bytes(stream.Written().begin(), stream.Written().end()), (Bytes{2, 1, 4, 3}));

    VNL_SimpleWriteStream small(3);
    EXPECT_FALSE(small.WriteLong(1));
    // "abc" needs four bytes with its zero, one more than the capacity, so nothing is written.
    EXPECT_FALSE(small.WriteCString("abc"));
    EXPECT_TRUE(small.Written().empty());
}

TEST(ClientPortName, AppendsTheFourCharactersOrRefuses) {
    // The port name is a fixed prefix followed by the code's four characters; a code containing
    // '/' and the code 0 both give no name.
    EXPECT_EQ(ClientPortName(kEditorClientID), "VNL_MessagePort_Tesl");
    EXPECT_EQ(ClientPortName(FourCharCode("a/..")), std::nullopt);
    EXPECT_EQ(ClientPortName(0), std::nullopt);
}

}  // namespace
}  // namespace vnl::common
