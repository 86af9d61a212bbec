#include "platform/wayland/WlrootsEventSink.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/events/VirtualKeyTable.h"
#include "platform/log/Log.h"
#include "platform/wayland/OutputLayout.h"
#include "platform/wayland/VirtualKeymap.h"
#include "platform/wayland/WaylandConnection.h"
#include "vnl-virtual-keyboard-client.h"
#include "vnl-virtual-pointer-client.h"

namespace vnl::wayland {
namespace {

using events::ModifierFlags;

constexpr std::uint32_t kKeymapFormatXkbV1 = WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1;
constexpr std::uint32_t kSeatVersion = 1;
constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kReleased = 0;
// What one wheel click scrolls, as wheels report it.
constexpr double kAxisPerClick = 15.0;

std::uint32_t now() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// A memory file holding the keymap, as the protocol passes it.
int keymapFile(const std::string& text) {
    int fd = memfd_create("vnl-keymap", MFD_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    const std::size_t size = text.size() + 1;
    std::size_t written = 0;
    while (written < size) {
        ssize_t n = write(fd, text.c_str() + written, size - written);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    return fd;
}

std::uint32_t toExtent(double value, std::int32_t origin, std::uint32_t extent) {
    if (std::isnan(value)) {
        return 0;
    }
    double offset = std::clamp(value - origin, 0.0, static_cast<double>(extent - 1));
    return static_cast<std::uint32_t>(events::wholePixel(offset));
}

}  // namespace

std::unique_ptr<WlrootsEventSink> WlrootsEventSink::open(const std::string& socket,
                                                         runloop::FdWatcher& loop,
                                                         std::string& whyNot) {
    std::unique_ptr<WlrootsEventSink> sink(new WlrootsEventSink);
    sink->connection_ = WaylandConnection::open(socket, whyNot);
    if (!sink->connection_) {
        return nullptr;
    }
    WaylandConnection& connection = *sink->connection_;
    const auto* keyboards = connection.global("zwp_virtual_keyboard_manager_v1");
    const auto* seat = connection.global("wl_seat");
    if (keyboards == nullptr || seat == nullptr) {
        whyNot = "the compositor offers no virtual keyboard (zwp_virtual_keyboard_manager_v1)";
        return nullptr;
    }
    sink->keymap_ = VirtualKeymap::make(whyNot);
    if (!sink->keymap_) {
        return nullptr;
    }
    sink->seat_ = static_cast<wl_seat*>(connection.bind(*seat, &wl_seat_interface, kSeatVersion));
    auto* manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        connection.bind(*keyboards, &zwp_virtual_keyboard_manager_v1_interface, 1));
    sink->keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, sink->seat_);
    int fd = keymapFile(sink->keymap_->text());
    if (fd < 0) {
        whyNot = "no memory file for the keymap";
        return nullptr;
    }
    zwp_virtual_keyboard_v1_keymap(sink->keyboard_, kKeymapFormatXkbV1, fd,
                                   static_cast<std::uint32_t>(sink->keymap_->text().size() + 1));
    close(fd);
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager));
    if (const auto* pointers = connection.global("zwlr_virtual_pointer_manager_v1")) {
        auto* pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            connection.bind(*pointers, &zwlr_virtual_pointer_manager_v1_interface, 1));
        sink->pointer_ =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager, sink->seat_);
        zwlr_virtual_pointer_manager_v1_destroy(pointerManager);
    }
    sink->outputs_ = std::make_unique<OutputLayout>(connection);
    // The keyboard is refused here (a missing grant) or taken.
    if (!connection.roundTrip()) {
        whyNot = "the compositor refused the virtual keyboard (" +
                 (connection.alive() ? std::string("no answer in time") : connection.failure()) +
                 ")";
        return nullptr;
    }
    sink->flow_ =
        std::make_unique<WaylandEventFlow>(connection, loop, "the compositor at " + socket);
    return sink;
}

WlrootsEventSink::~WlrootsEventSink() {
    flow_.reset();
    const bool alive = connection_ && connection_->alive();
    if (alive) {
        releaseEverything();
    }
    // On a connection that ended the requests go nowhere; the proxies are
    // freed all the same.
    if (pointer_ != nullptr) {
        zwlr_virtual_pointer_v1_destroy(pointer_);
    }
    if (keyboard_ != nullptr) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    }
    if (alive) {
        connection_->flush();
    }
    outputs_.reset();
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
}

void WlrootsEventSink::keyDown(std::uint16_t keyCode, ModifierFlags modifiers) {
    sendKey(keyCode, modifiers, true);
}

void WlrootsEventSink::keyUp(std::uint16_t keyCode, ModifierFlags modifiers) {
    sendKey(keyCode, modifiers, false);
}

void WlrootsEventSink::mouseMove(events::Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Stay);
}

void WlrootsEventSink::mouseDown(events::Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Press);
}

void WlrootsEventSink::mouseDrag(events::Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Stay);
}

void WlrootsEventSink::mouseUp(events::Point point, ModifierFlags modifiers) {
    sendMouse(point, modifiers, ButtonChange::Release);
}

void WlrootsEventSink::mouseDownHere(ModifierFlags modifiers) {
    sendMouse(std::nullopt, modifiers, ButtonChange::Press);
}

void WlrootsEventSink::mouseUpHere(ModifierFlags modifiers) {
    sendMouse(std::nullopt, modifiers, ButtonChange::Release);
}

void WlrootsEventSink::mouseMoveBy(double dx, double dy, ModifierFlags modifiers) {
    if (!pointerReady()) {
        return;
    }
    hold_.around(modifiers, [&] {
        zwlr_virtual_pointer_v1_motion(pointer_, now(), wl_fixed_from_double(dx),
                                       wl_fixed_from_double(dy));
        zwlr_virtual_pointer_v1_frame(pointer_);
    });
    connection_->flush();
}

void WlrootsEventSink::scroll(std::int32_t verticalPixels, std::int32_t horizontalPixels) {
    if (!connection_->alive() || pointer_ == nullptr) {
        return;
    }
    // Up and left are negative axis values on Wayland.
    sendWheel(verticalWheel_.add(verticalPixels), WL_POINTER_AXIS_VERTICAL_SCROLL);
    sendWheel(horizontalWheel_.add(horizontalPixels), WL_POINTER_AXIS_HORIZONTAL_SCROLL);
    connection_->flush();
}

bool WlrootsEventSink::delivers() const {
    return connection_->alive();
}

void WlrootsEventSink::sendKey(std::uint16_t keyCode, ModifierFlags modifiers, bool down) {
    if (!connection_->alive()) {
        return;
    }
    std::uint32_t keysym = events::VirtualKeyTable::keysymFor(keyCode);
    if (keysym == XKB_KEY_NoSymbol) {
        reportDropped(keyCode, "has no key");
        return;
    }
    if (keymap_->evdevCodeFor(keysym) == 0) {
        reportDropped(keyCode, "has no key in the keymap");
        return;
    }
    if (down) {
        hold_.keyDown(keysym, keymap_->evdevCodeFor(keysym), modifiers);
    } else {
        hold_.keyUp(keysym, modifiers);
    }
    connection_->flush();
}

bool WlrootsEventSink::pointerReady() {
    if (!connection_->alive()) {
        return false;
    }
    if (pointer_ == nullptr) {
        if (!noPointerSaid_) {
            noPointerSaid_ = true;
            log::error("events: the compositor at %s offers no virtual pointer "
                       "(zwlr_virtual_pointer_manager_v1); mouse events are dropped",
                       connection_->socket().c_str());
        }
        return false;
    }
    return true;
}

void WlrootsEventSink::sendMouse(std::optional<events::Point> point, ModifierFlags modifiers,
                                 ButtonChange button) {
    if (!pointerReady()) {
        return;
    }
    hold_.around(modifiers, [&] {
        if (point) {
            moveTo(*point);
        }
        changeButton(button);
    });
    connection_->flush();
}

void WlrootsEventSink::moveTo(events::Point point) {
    outputs_->follow();
    if (outputs_->waiting()) {
        connection_->roundTrip(kOutputWait);
    }
    if (auto box = outputs_->box()) {
        const std::uint32_t x = toExtent(point.x, box->x, box->width);
        const std::uint32_t y = toExtent(point.y, box->y, box->height);
        // XWayland passes an X window its buttons and wheel only after a
        // motion inside it, and a move that enters the window is none: a
        // move that starts a gesture comes from the pixel beside the point.
        if (!buttonHeld_) {
            const std::uint32_t beside = x > 0 ? x - 1 : x + 1;
            zwlr_virtual_pointer_v1_motion_absolute(pointer_, now(), beside, y, box->width,
                                                    box->height);
            zwlr_virtual_pointer_v1_frame(pointer_);
        }
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, now(), x, y, box->width, box->height);
        zwlr_virtual_pointer_v1_frame(pointer_);
    } else {
        VNL_LOG_LIMITED(LOG_INFO,
                        "events: the compositor has told no output yet; the "
                        "pointer stays where it is");
    }
}

void WlrootsEventSink::changeButton(ButtonChange button) {
    if (button == ButtonChange::Press && !buttonHeld_) {
        fakeButton(true);
    } else if (button == ButtonChange::Release && buttonHeld_) {
        fakeButton(false);
    }
}

void WlrootsEventSink::sendWheel(int clicks, std::uint32_t axis) {
    if (clicks == 0) {
        return;
    }
    zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer_, now(), axis,
                                          wl_fixed_from_double(-clicks * kAxisPerClick), -clicks);
    zwlr_virtual_pointer_v1_frame(pointer_);
}

// The compositor learns the modifier state from the modifiers request, not
// from the keys: each key that changes it is followed by the new state.
void WlrootsEventSink::fakeKey(std::uint32_t code, bool down) {
    zwp_virtual_keyboard_v1_key(keyboard_, now(), code, down ? kPressed : kReleased);
    VirtualKeymap::Modifiers before = lastModifiers_;
    lastModifiers_ = keymap_->update(code, down);
    if (!(lastModifiers_ == before)) {
        zwp_virtual_keyboard_v1_modifiers(keyboard_, lastModifiers_.depressed,
                                          lastModifiers_.latched, lastModifiers_.locked,
                                          lastModifiers_.group);
    }
}

void WlrootsEventSink::fakeButton(bool down) {
    zwlr_virtual_pointer_v1_button(pointer_, now(), BTN_LEFT, down ? kPressed : kReleased);
    zwlr_virtual_pointer_v1_frame(pointer_);
    buttonHeld_ = down;
}

void WlrootsEventSink::reportDropped(std::uint16_t keyCode, const char* reason) {
    if (reportedKeyCodes_.insert(keyCode).second) {
        log::info("events: key code 0x%02x %s; its key events are dropped", keyCode, reason);
    }
}

void WlrootsEventSink::releaseEverything() {
    hold_.releaseAll();
    if (buttonHeld_) {
        fakeButton(false);
    }
}

}  // namespace vnl::wayland
