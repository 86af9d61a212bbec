/*
 * Checks the readers of an incoming payload. ReadDictionary turns property list bytes into a
 * dictionary, or returns nothing and fills the reason. ControlPathFromArchive then takes four
 * non-negative numbers from that dictionary. ReadText turns bytes into a bounded string. Each
 * refusal is expected to come back as an empty result, and where the test checks it, the shared
 * reason string names the cause.
 */
#include "VNL_MIDI_Drivers/core/driver/messaging/IncomingPayload.h"

#include <gtest/gtest.h>

#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "platform/plist/Xml.h"
#include "tests/support/ByteStrings.h"

namespace {

using vnl::plist::Dict;
using vnl::test_support::ByteString;
using vnl::test_support::Text;

// Serialises a dictionary the way an incoming XML property list would arrive, so the tests feed
// ReadDictionary real payload bytes.
ByteString Xml(const Dict& dictionary) {
    return Text(vnl::plist::writeXml(vnl::plist::Value(dictionary)));
}

// Builds all four keys that ControlPathFromArchive reads; the tests then erase or retype one key
// to see each refusal.
Dict Path(std::int64_t keyset, std::int64_t layer, std::int64_t group, std::int64_t control) {
    Dict dictionary;
    dictionary.set("VNLKeysetIndex", keyset);
    dictionary.set("VNLLayerIndex", layer);
    dictionary.set("VNLGroupID", group);
    dictionary.set("VNLControlIndex", control);
    return dictionary;
}

TEST(IncomingPayload, ControlPathNeedsFourNonNegativeNumbers) {
    std::string reason;
    // The reason is streamed into the assertion message, so a failed parse shows why it was
    // refused.
    const auto dictionary = IncomingPayload::ReadDictionary(Xml(Path(2, 1, 21, 7)), reason);
    ASSERT_TRUE(dictionary) << reason;
    EXPECT_EQ(VNL_Messenger::ControlPathFromArchive(*dictionary, reason),
              (ControlPath{2, 1, 21, 7}));

    // With one key removed, the reason names the key that has no number.
    Dict withoutGroup = Path(0, 0, 0, 0);
    withoutGroup.erase("VNLGroupID");
    EXPECT_FALSE(VNL_Messenger::ControlPathFromArchive(withoutGroup, reason));
    EXPECT_EQ(reason, "no number under VNLGroupID");
    EXPECT_FALSE(VNL_Messenger::ControlPathFromArchive(Path(-1, 0, 0, 0), reason));
    EXPECT_EQ(reason, "a negative VNLKeysetIndex");
    Dict textLayer = Path(0, 0, 0, 0);
    // The text "1" is refused even though it reads as a digit: only a number value counts.
    textLayer.set("VNLLayerIndex", "1");
    EXPECT_FALSE(VNL_Messenger::ControlPathFromArchive(textLayer, reason));
}

TEST(IncomingPayload, RefusesWhatIsNoDictionaryOrNotSafeToRead) {
    std::string reason;
    // Well-formed XML and a valid property list whose root is an array is still refused, because
    // only a dictionary is accepted.
    EXPECT_FALSE(IncomingPayload::ReadDictionary(Text("<plist><array/></plist>"), reason));
    EXPECT_EQ(reason, "the property list is no dictionary");
    EXPECT_FALSE(IncomingPayload::ReadDictionary(Text("not xml"), reason));
    // An empty byte string is refused like unreadable text.
    EXPECT_FALSE(IncomingPayload::ReadDictionary({}, reason));
    const std::string entity =
        "<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><dict><key>k</key><string>&a;</string>"
        "</dict></plist>";
    // A document that declares an internal entity is refused, even though it is well-formed.
    EXPECT_FALSE(IncomingPayload::ReadDictionary(Text(entity), reason));
}

TEST(IncomingPayload, TextIsTerminatedAndCappedOnACharacterBoundary) {
    // The explicit length 9 keeps the embedded zero byte in the input, so this checks that reading
    // stops at the first zero.
    EXPECT_EQ(IncomingPayload::ReadText(Text(std::string("clip\0junk", 9)), 1024), "clip");
    EXPECT_EQ(IncomingPayload::ReadText(Text("no zero"), 1024), "no zero");
    // At most cap minus one bytes are kept: a cap of 6 leaves the 5 bytes of "01:00", and a cap of
    // 4 leaves 3 bytes in the case below, which splits the two-byte character.
    EXPECT_EQ(IncomingPayload::ReadText(Text("01:00:00:00"), 6), "01:00");
    // "é" is two bytes: a cap that falls between them drops the whole character.
    EXPECT_EQ(IncomingPayload::ReadText(Text("ab\xC3\xA9"), 4), "ab");
    // Empty input gives an empty string for any cap.
    EXPECT_EQ(IncomingPayload::ReadText({}, 64), "");
}

}  // namespace
