/*
 * Parses a reply frame: a kind byte, a 32-bit sequence and an outcome byte, followed by the answer
 * when the call succeeded. An unknown outcome becomes Failed. listed() reads a count and then that
 * many 32-bit handles from the answer.
 */
#include "platform/ax/HelperReply.h"

#include "platform/ax/HelperFrameReader.h"

namespace vnl::ax {
namespace {

// Kind, sequence and outcome; the answer follows.
constexpr std::size_t kHeader = sizeof(std::uint8_t) * 2 + sizeof(std::uint32_t);

}  // namespace

std::optional<HelperReply> HelperReply::read(std::span<const std::uint8_t> frame) {
    HelperFrameReader reader(frame);
    auto kind = reader.get<std::uint8_t>();
    auto sequence = reader.get<std::uint32_t>();
    auto outcome = reader.get<std::uint8_t>();
    // A frame that is cut short fails every later read, so one check covers all three fields; a
    // frame of another kind also gives nothing.
    if (kind != static_cast<std::uint8_t>(HelperFrame::Kind::Reply) || !sequence || !outcome)
        return std::nullopt;
    switch (static_cast<HelperOutcome>(*outcome)) {
        case HelperOutcome::Succeeded:
            return HelperReply(*sequence, HelperOutcome::Succeeded, frame.subspan(kHeader));
        case HelperOutcome::Full:
            return HelperReply(*sequence, HelperOutcome::Full, {});
        default:
            return HelperReply(*sequence, HelperOutcome::Failed, {});
    }
}

std::vector<std::uint32_t> HelperReply::listed() const {
    HelperFrameReader reader(answer_);
    auto count = reader.get<std::uint32_t>();
    std::vector<std::uint32_t> handles;
    // A missing count gives an empty list; a count larger than the handles present yields only
    // those present.
    for (std::uint32_t i = 0; count && i < *count; ++i) {
        auto handle = reader.get<std::uint32_t>();
        if (!handle)
            break;
        handles.push_back(*handle);
    }
    return handles;
}

}  // namespace vnl::ax
