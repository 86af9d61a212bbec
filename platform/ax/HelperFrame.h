#pragma once
// One frame between the agent's side of the accessibility helper and the
// helper process (internal to this layer), as it is written: fixed-size
// numbers in the host's order (both ends run on one machine) and strings
// with their length. HelperFrameReader reads one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vnl::ax {

// The helper's end of its socket pair, in the helper process.
inline constexpr int kHelperSocketFd = 3;
// The helper's exit status when the accessibility bus cannot be reached:
// starting another would not help (and libatspi logs why once per process).
inline constexpr int kHelperExitUnavailable = 3;

// What a call asks; the arguments and the answer follow it in the frame.
enum class HelperCall : std::uint8_t {
    Windows = 1,  // pid → handles
    Changes,      // → observation ids that saw a change
    Basics,
    Children,
    Parent,  // → one handle, listed as the others are
    Title,
    Description,
    Value,
    ValueDescription,
    Position,
    Size,
    SelectedRows,
    RowIndex,
    SetValue,
    Confirm,
    Press,
    Raise,
};

// Calls whose answer lists element handles, [count][handle]..., each of
// which the helper holds until the agent releases it.
inline constexpr bool listsElements(HelperCall call) {
    return call == HelperCall::Windows || call == HelperCall::Children ||
           call == HelperCall::Parent || call == HelperCall::SelectedRows;
}

// How a call went: the byte after a reply's sequence. Full: the helper holds
// as many elements as it may and hands out no more.
enum class HelperOutcome : std::uint8_t { Failed, Succeeded, Full };

// How an element's value travels: its kind, then a number or a text.
enum class HelperValueKind : std::uint8_t { None, Number, Text };

class HelperFrame {
  public:
    // What a frame is, its first byte.
    enum class Kind : std::uint8_t {
        Call = 1,     // agent → helper, answered by a Reply of the same sequence
        Release,      // agent → helper: element handles it no longer uses
        Observe,      // agent → helper: start an observation (id, pid)
        EndObserve,   // agent → helper: end it (id)
        Ready,        // helper → agent: AT-SPI is set up, calls are served
        Reply,        // helper → agent
    };

    // The largest frame either side sends: element texts are cut to fit,
    // leaving room for a reply's header.
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    static constexpr std::size_t kHeaderRoom = 64;

    HelperFrame() = default;
    explicit HelperFrame(Kind kind) : bytes_{static_cast<std::uint8_t>(kind)} {}

    template <class Number>
        requires std::is_arithmetic_v<Number>
    HelperFrame& put(Number value) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        bytes_.insert(bytes_.end(), bytes, bytes + sizeof value);
        return *this;
    }
    // Cut so that the frame stays within kMaxBytes.
    HelperFrame& putText(std::string_view text);
    HelperFrame& putBytes(std::span<const std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vnl::ax
