/*
 * Appends a text after its 32-bit length, cut so that the frame plus the reply header room stays
 * within kMaxBytes.
 */
#include "platform/ax/HelperFrame.h"

#include <algorithm>

namespace vnl::ax {

HelperFrame& HelperFrame::putText(std::string_view text) {
    const std::size_t used = bytes_.size() + sizeof(std::uint32_t) + kHeaderRoom;
    // A frame already at or past the limit gets an empty text.
    const std::size_t room = used < kMaxBytes ? kMaxBytes - used : 0;
    text = text.substr(0, std::min(text.size(), room));
    put(static_cast<std::uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}
}  // namespace vnl::ax
