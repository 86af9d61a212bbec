/*
 * Reads a string sent as a 32-bit length followed by that many bytes; a missing or oversized
 * length fails the reader.
 */
#include "platform/ax/HelperFrameReader.h"

namespace vnl::ax {

std::optional<std::string> HelperFrameReader::getText() {
    auto length = get<std::uint32_t>();
    if (!length || *length > rest_.size())
        return fail();
    std::string text(reinterpret_cast<const char*>(rest_.data()), *length);
    rest_ = rest_.subspan(*length);
    return text;
}

}  // namespace vnl::ax
