#include "platform/ports/MessageAssembler.h"

namespace vnl::ports {

MessageAssembler::Outcome MessageAssembler::add(const FrameHeader& header,
                                                std::span<const std::uint8_t> fragment,
                                                bool mayStartUnfinished) {
    // A frame of another message while one is open means the open one was cut
    // off (its sender gave up); it is lost, the new one starts.
    const bool continues =
        inProgress_ && header.sequence == message_.sequence && header.code == message_.code;
    if (!continues) {
        message_ = {header.code, header.flags & ~frame_flags::kMore, header.sequence, {}};
        inProgress_ = true;
        tooLarge_ = false;
        noRoom_ = (header.flags & frame_flags::kMore) && !mayStartUnfinished;
        dropped_ = noRoom_;
    }
    if (!dropped_) {
        if (message_.payload.size() + fragment.size() > maxPayload_) {
            tooLarge_ = true;
            dropped_ = true;
            Bytes().swap(message_.payload);
        } else {
            message_.payload.insert(message_.payload.end(), fragment.begin(), fragment.end());
        }
    }
    if (header.flags & frame_flags::kMore) {
        return Outcome::Partial;
    }
    inProgress_ = false;
    if (noRoom_) {
        return Outcome::NoRoom;
    }
    return tooLarge_ ? Outcome::TooLarge : Outcome::Complete;
}

}  // namespace vnl::ports
