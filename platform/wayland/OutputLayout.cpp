/*
 * Follows a compositor's wl_output globals and where each one sits. Each output gets its own heap
 * Output, whose address is the listener data for its wl_output and, when zxdg_output_manager_v1 is
 * offered, for its xdg-output. The listeners only store fields. placeOf() picks the logical or the
 * mode-based values, waiting() and box() read the result, and follow() matches the list to the
 * connection's globals. An Output's proxies are destroyed through remove() before the Output
 * itself is freed, since they point into it.
 */
#include "platform/wayland/OutputLayout.h"

#include <wayland-client.h>

#include <algorithm>
#include <climits>

#include "platform/log/Log.h"
#include "platform/wayland/WaylandConnection.h"
#include "vnl-xdg-output-client.h"

namespace vnl::wayland {
namespace {

using Output = OutputLayout::Output;

// Version 2 tells each output's scale.
constexpr std::uint32_t kOutputVersion = 2;
// Every event up to the output's description (version 2); version 3 only
// leaves out xdg-output's own done, which is not needed.
constexpr std::uint32_t kLogicalManagerVersion = 3;

void onGeometry(void* data, wl_output* /*output*/, std::int32_t x, std::int32_t y,
                std::int32_t /*physicalWidth*/, std::int32_t /*physicalHeight*/,
                std::int32_t /*subpixel*/, const char* /*make*/, const char* /*model*/,
                std::int32_t /*transform*/) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
}

void onMode(void* data, wl_output* /*output*/, std::uint32_t flags, std::int32_t width,
            std::int32_t height, std::int32_t /*refresh*/) {
    // Only the current mode's size is kept; other advertised modes are ignored.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) {
        return;
    }
    auto* output = static_cast<Output*>(data);
    output->modeWidth = width;
    output->modeHeight = height;
}

void onOutputDone(void* /*data*/, wl_output* /*output*/) {}

void onScale(void* data, wl_output* /*output*/, std::int32_t factor) {
    // Clamped to at least 1, so a factor of 0 or below becomes 1 and placeOf() never divides by
    // zero.
    static_cast<Output*>(data)->scale = std::max(factor, 1);
}

// A version 2 binding never receives the name and description events, so those slots stay null.
constexpr wl_output_listener kOutputListener = {
    .geometry = onGeometry,
    .mode = onMode,
    .done = onOutputDone,
    .scale = onScale,
    .name = nullptr,
    .description = nullptr,
};

void onLogicalPosition(void* data, zxdg_output_v1* /*logical*/, std::int32_t x, std::int32_t y) {
    auto* output = static_cast<Output*>(data);
    output->logicalX = x;
    output->logicalY = y;
}

void onLogicalSize(void* data, zxdg_output_v1* /*logical*/, std::int32_t width,
                   std::int32_t height) {
    auto* output = static_cast<Output*>(data);
    output->logicalWidth = width;
    output->logicalHeight = height;
}

void onLogicalDone(void* /*data*/, zxdg_output_v1* /*logical*/) {}

void onName(void* /*data*/, zxdg_output_v1* /*logical*/, const char* /*name*/) {}

void onDescription(void* /*data*/, zxdg_output_v1* /*logical*/, const char* /*description*/) {}

// Every event this listener can deliver has a handler, even where nothing is kept.
constexpr zxdg_output_v1_listener kLogicalListener = {
    .logical_position = onLogicalPosition,
    .logical_size = onLogicalSize,
    .done = onLogicalDone,
    .name = onName,
    .description = onDescription,
};

}  // namespace

OutputLayout::OutputLayout(WaylandConnection& connection) : connection_(connection) {
    // Bound only when advertised. With manager_ null, placeOf() falls back to wl_output's position
    // and mode.
    if (const auto* global = connection.global("zxdg_output_manager_v1")) {
        manager_ = static_cast<zxdg_output_manager_v1*>(
            connection.bind(*global, &zxdg_output_manager_v1_interface, kLogicalManagerVersion));
    }
    follow();
}

OutputLayout::~OutputLayout() {
    // Destroys each output's proxies before the vector frees the Output they point into.
    for (auto& output : outputs_) {
        remove(*output);
    }
    if (manager_ != nullptr) {
        zxdg_output_manager_v1_destroy(manager_);
    }
}

void OutputLayout::follow() {
    const auto& globals = connection_.globals();
    // Outputs whose global is no longer listed lose their proxies, then are erased. The rest keep
    // their order.
    std::erase_if(outputs_, [&](const std::unique_ptr<Output>& output) {
        const bool gone = std::ranges::none_of(globals, [&](const WaylandConnection::Global& g) {
            return g.name == output->global;
        });
        if (gone) {
            remove(*output);
        }
        return gone;
    });
    // Adds every wl_output global not yet followed. The none_of check keeps a global from being
    // bound twice.
    for (const auto& global : globals) {
        if (global.interface == "wl_output" &&
            std::ranges::none_of(outputs_, [&](const auto& o) { return o->global == global.name; })) {
            add(global.name);
        }
    }
}

bool OutputLayout::waiting() const {
    // True while any output lacks a size; an empty list gives false.
    return std::ranges::any_of(outputs_,
                               [this](const auto& output) { return !placeOf(*output); });
}

std::optional<OutputLayout::Box> OutputLayout::box() const {
    // The bounds start inverted and are 64-bit, so x + width cannot overflow. Example: outputs at
    // 0,0 1920x1080 and 1920,0 2560x1440 give left 0, top 0, right 4480, bottom 1440, so Box{0, 0,
    // 4480, 1440}. With no placed output, right stays below left and the result is nothing.
    std::int64_t left = INT_MAX;
    std::int64_t top = INT_MAX;
    std::int64_t right = INT_MIN;
    std::int64_t bottom = INT_MIN;
    for (const auto& output : outputs_) {
        if (auto place = placeOf(*output)) {
            left = std::min<std::int64_t>(left, place->x);
            top = std::min<std::int64_t>(top, place->y);
            right = std::max<std::int64_t>(right, std::int64_t{place->x} + place->width);
            bottom = std::max<std::int64_t>(bottom, std::int64_t{place->y} + place->height);
        }
    }
    if (right <= left || bottom <= top) {
        return std::nullopt;
    }
    return Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

void OutputLayout::add(std::uint32_t global) {
    // Beyond kMaxOutputs a new output is not bound at all. The log line is written once per
    // layout, however often follow() meets the surplus.
    if (outputs_.size() >= kMaxOutputs) {
        if (!tooManySaid_) {
            tooManySaid_ = true;
            log::info("events: the compositor lists more than %zu outputs; pointer moves "
                      "reach only the first %zu",
                      kMaxOutputs, kMaxOutputs);
        }
        return;
    }
    const auto& globals = connection_.globals();
    // add() is only called with a name taken from this same globals list, so found is dereferenced
    // without a check.
    auto found = std::ranges::find(globals, global, &WaylandConnection::Global::name);
    auto output = std::make_unique<Output>();
    output->global = global;
    output->output =
        static_cast<wl_output*>(connection_.bind(*found, &wl_output_interface, kOutputVersion));
    // The Output lives on the heap, so this pointer stays valid when the unique_ptr moves into
    // outputs_ and the vector grows.
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    if (manager_ != nullptr) {
        output->logical = zxdg_output_manager_v1_get_xdg_output(manager_, output->output);
        zxdg_output_v1_add_listener(output->logical, &kLogicalListener, output.get());
    }
    outputs_.push_back(std::move(output));
}

void OutputLayout::remove(Output& output) {
    if (output.logical != nullptr) {
        zxdg_output_v1_destroy(output.logical);
    }
    wl_output_destroy(output.output);
}

// xdg-output's logical place where the compositor offers it, else
// wl_output's; none until the sizes have come.
std::optional<OutputLayout::Box> OutputLayout::placeOf(const Output& output) const {
    // With xdg-output, only the logical values count, even if wl_output's sizes have already come.
    // A size of 0 or less means not yet known.
    if (manager_ != nullptr) {
        if (output.logicalWidth <= 0 || output.logicalHeight <= 0) {
            return std::nullopt;
        }
        return Box{output.logicalX, output.logicalY,
                   static_cast<std::uint32_t>(output.logicalWidth),
                   static_cast<std::uint32_t>(output.logicalHeight)};
    }
    if (output.modeWidth <= 0 || output.modeHeight <= 0) {
        return std::nullopt;
    }
    // Example: a 3840x2160 mode at scale 2 gives 1920x1080 at wl_output's position. The integer
    // division truncates any remainder.
    return Box{output.x, output.y, static_cast<std::uint32_t>(output.modeWidth / output.scale),
               static_cast<std::uint32_t>(output.modeHeight / output.scale)};
}

}  // namespace vnl::wayland
