#pragma once
// The outputs of a compositor as its layout places them, and the box they
// make together: a virtual pointer's absolute moves land on that box.
//
// Places and sizes are the outputs' logical ones from xdg-output
// (zxdg_output_manager_v1). wlroots reports every output at 0,0 through
// wl_output, so with two monitors only xdg-output tells where each one is.
// A compositor without xdg-output is taken at wl_output's word: its
// position, and its current mode divided by its scale.
//
// Outputs plugged in or out later are followed: follow() binds the outputs
// the connection's globals list anew and lets go of those gone; a new
// output's place arrives with the compositor's next events. At most
// kMaxOutputs are followed, more are said once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace vnl::wayland {

class WaylandConnection;

class OutputLayout {
  public:
    static constexpr std::size_t kMaxOutputs = 64;

    struct Box {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool operator==(const Box&) const = default;
    };

    // One output as the compositor describes it (filled in by its events).
    struct Output {
        std::uint32_t global = 0;
        wl_output* output = nullptr;
        zxdg_output_v1* logical = nullptr;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t modeWidth = 0;
        std::int32_t modeHeight = 0;
        std::int32_t scale = 1;
        std::int32_t logicalX = 0;
        std::int32_t logicalY = 0;
        std::int32_t logicalWidth = 0;
        std::int32_t logicalHeight = 0;
    };

    // Binds the outputs the connection lists now; their places come with
    // the connection's next round trip.
    explicit OutputLayout(WaylandConnection& connection);
    ~OutputLayout();
    OutputLayout(const OutputLayout&) = delete;
    OutputLayout& operator=(const OutputLayout&) = delete;

    // Follows the outputs the connection's globals list now.
    void follow();
    // Whether an output's place has not arrived yet.
    bool waiting() const;
    // The bounding box of the outputs whose place is known; none before
    // any is.
    std::optional<Box> box() const;

  private:
    void add(std::uint32_t global);
    void remove(Output& output);
    std::optional<Box> placeOf(const Output& output) const;

    WaylandConnection& connection_;
    zxdg_output_manager_v1* manager_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    bool tooManySaid_ = false;
};

}  // namespace vnl::wayland
