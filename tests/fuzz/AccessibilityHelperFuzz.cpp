// Frames the agent sends its accessibility helper, served by the helper over
// an element tree in memory. The input is a series of frames, each a length
// byte and that many bytes; a call's deadline is moved into the future so
// that the call runs.
//
// Besides surviving any frame, the helper must answer calls and nothing
// else: one reply for each call, with the call's sequence, never longer than
// a frame may be; none for releases, observations or what it cannot read.
// The agent's side reads each reply back as it was meant: the sequence, an
// outcome it knows, and for a listing call that succeeded exactly the handles
// the answer lists, none of them 0 (which the link gives back should the
// answer come late). Read as a reply, each input frame itself lists no more
// handles than it can hold.

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/ax/AccessibilityHelper.h"
#include "platform/ax/HelperReply.h"
#include "platform/ax/MemoryAccessibility.h"
#include "platform/runloop/ManualClock.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using namespace vnl::ax;

constexpr pid_t kApplication = 42;
constexpr std::size_t kKind = 0;
constexpr std::size_t kSequence = 1;
constexpr std::size_t kDeadline = kSequence + sizeof(std::uint32_t);
constexpr std::size_t kCallHeader = kDeadline + sizeof(std::int64_t);
constexpr std::size_t kReleaseCount = kCallHeader;
constexpr std::size_t kReplyHeader = kDeadline + sizeof(std::uint8_t);
constexpr std::size_t kHandle = sizeof(std::uint32_t);

std::unique_ptr<Accessibility> makeTree(vnl::runloop::ManualClock& clock) {
    auto memory = std::make_unique<MemoryAccessibility>(clock);
    auto window = memory->addWindow(kApplication, "Editor", {10, 20}, {300, 200});
    auto group = window->add(Role::Group, "_NS:1");
    group->add(Role::TextField, "_NS:2");
    group->add(Role::Button, "_NS:3");
    window->add(Role::RadioGroup, "_NS:4")->add(Role::RadioButton, "_NS:5");
    memory->addWindow(kApplication, "Inspector", {400, 20}, {200, 100});
    return memory;
}

// What the call asks, when the frame is a call whose releases it holds.
std::optional<HelperCall> calledFor(const std::vector<std::uint8_t>& frame) {
    if (frame.size() < kReleaseCount + sizeof(std::uint32_t))
        return std::nullopt;
    std::uint32_t releases = 0;
    std::memcpy(&releases, frame.data() + kReleaseCount, sizeof releases);
    const std::size_t at = kReleaseCount + sizeof releases + std::size_t{releases} * kHandle;
    if (at >= frame.size())
        return std::nullopt;
    return static_cast<HelperCall>(frame[at]);
}

void checkReadBack(const std::vector<std::uint8_t>& call, const std::vector<std::uint8_t>& bytes) {
    using vnl::fuzz::require;
    auto reply = HelperReply::read(bytes);
    require(reply.has_value());
    const std::uint32_t sequence = reply->sequence();
    require(std::memcmp(&sequence, call.data() + kSequence, sizeof sequence) == 0);
    require(bytes[kReplyHeader - 1] == static_cast<std::uint8_t>(reply->outcome()));
    auto what = calledFor(call);
    if (!what || !listsElements(*what) || reply->outcome() != HelperOutcome::Succeeded)
        return;
    const auto listed = reply->listed();
    require(reply->answer().size() == kHandle + listed.size() * kHandle);
    for (auto handle : listed)
        require(handle != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vnl::fuzz::require;
    vnl::fuzz::FuzzInput input(data, size);
    vnl::runloop::ManualClock clock;
    AccessibilityHelper helper(makeTree(clock));
    const auto future = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            (std::chrono::steady_clock::now() + std::chrono::hours(1))
                                .time_since_epoch())
                            .count();
    while (!input.empty()) {
        const auto piece = input.take(input.byte());
        std::vector<std::uint8_t> frame(piece.begin(), piece.end());
        if (auto asReply = HelperReply::read(frame))
            require(asReply->listed().size() * kHandle <= frame.size());
        const bool call = frame.size() >= kCallHeader &&
                          frame[kKind] == static_cast<std::uint8_t>(HelperFrame::Kind::Call);
        if (call)
            std::memcpy(frame.data() + kDeadline, &future, sizeof future);
        const auto reply = helper.handle(frame);
        require(reply.has_value() == call);
        if (!reply)
            continue;
        const auto& bytes = reply->bytes();
        require(bytes.size() >= kReplyHeader && bytes.size() <= HelperFrame::kMaxBytes);
        require(bytes[kKind] == static_cast<std::uint8_t>(HelperFrame::Kind::Reply));
        require(std::memcmp(bytes.data() + kSequence, frame.data() + kSequence,
                            sizeof(std::uint32_t)) == 0);
        checkReadBack(frame, bytes);
    }
    return 0;
}
