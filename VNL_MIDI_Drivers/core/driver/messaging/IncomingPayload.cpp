/*
 * Reads incoming payloads as a dictionary, a non-negative index or a bounded UTF-8 text. Each
 * reader fills reason whenever it refuses a value.
 */
#include "VNL_MIDI_Drivers/core/driver/messaging/IncomingPayload.h"

#include <algorithm>
#include <string_view>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/plist/Xml.h"

using namespace vnl::common;

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so the top two bits masked and compared with
// 0x80 find them.
bool IsUTF8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::optional<vnl::plist::Dict> IncomingPayload::ReadDictionary(
    std::span<const std::uint8_t> payload, std::string& reason) {
    auto parsed = vnl::plist::readXml(
        std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    if (!parsed.ok()) {
        reason = "no property list (line " + std::to_string(parsed.error().line) + ": " +
                 parsed.error().reason + ")";
        return std::nullopt;
    }
    vnl::plist::Value root = std::move(parsed).value();
    vnl::plist::Dict* dictionary = root.dict();
    if (dictionary == nullptr) {
        reason = "the property list is no dictionary";
        return std::nullopt;
    }
    // The dictionary is moved out of the parsed root, which is then discarded.
    return std::move(*dictionary);
}

std::optional<std::uint32_t> IncomingPayload::ReadIndex(const vnl::plist::Dict& dictionary,
                                                        const char* key, std::string& reason) {
    const std::optional<std::int32_t> value = dictionary.int32(key);
    if (!value) {
        reason = std::string("no number under ") + key;
        return std::nullopt;
    }
    // A negative number is refused, since converting it would give a huge unsigned index.
    if (*value < 0) {
        reason = std::string("a negative ") + key;
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint32_t> IncomingPayload::ReadKeysetIndex(const vnl::plist::Dict& dictionary,
                                                              std::string& reason) {
    return ReadIndex(dictionary, VNL_Key_KeysetIndex, reason);
}

std::string IncomingPayload::ReadText(std::span<const std::uint8_t> payload, std::size_t maxSize) {
    const auto end = std::find(payload.begin(), payload.end(), 0);
    std::string text(payload.begin(), end);
    // A maxSize of zero leaves no room even for the terminator, so the text is empty.
    if (maxSize == 0) {
        return {};
    }
    if (text.size() > maxSize - 1) {
        std::size_t cut = maxSize - 1;
        // The byte at cut is the first byte dropped; while it is a continuation byte, cut moves
        // back to the start of its character. With maxSize 4 and bytes 61 62 C3 A9 78, cut starts
        // at 3 on A9, moves to 2 on C3, and two bytes are kept.
        while (cut > 0 && IsUTF8Continuation(text[cut])) {
            --cut;
        }
        text.resize(cut);
    }
    return text;
}
