/*
 * The shifts 24, 16, 8 and 0 take the characters first to last, so kEditorClientID gives
 * "VNL_MessagePort_Tesl"; a zero byte is not allowed and gives nothing.
 */
#include "VNLCommon/MessageCodes.h"

namespace vnl::common {

std::optional<std::string> ClientPortName(std::uint32_t clientID) {
    std::string name = kClientPortPrefix;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((clientID >> shift) & 0xFF);
        const bool allowed =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed) {
            return std::nullopt;
        }
        name += c;
    }
    return name;
}

}  // namespace vnl::common
