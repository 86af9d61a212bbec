#include "platform/x11/XTopLevelWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/x11/XDisplayConnection.h"
#include "platform/x11/XErrorTrap.h"
#include "platform/log/Log.h"

namespace vnl::x11 {
namespace {

// A window manager sets this on the root window with the hints it honours.
constexpr const char* kSupportedHints = "_NET_SUPPORTED";
constexpr const char* kActiveWindow = "_NET_ACTIVE_WINDOW";
constexpr const char* kWindowPid = "_NET_WM_PID";
constexpr const char* kWindowName = "_NET_WM_NAME";
constexpr const char* kUtf8String = "UTF8_STRING";
// The window manager's list of the client windows it manages, on the root.
constexpr const char* kClientList = "_NET_CLIENT_LIST";
// A window manager sets it on each client window it manages, wherever its
// frames put the window.
constexpr const char* kWmState = "WM_STATE";
// _NET_ACTIVE_WINDOW source indication: a pager or other tool acting for the user.
constexpr long kSourcePager = 2;
// Property reads: far more than any pid, name or hint list holds.
constexpr long kMaxPropertyLongs = 4096;
// The search below the root. Window managers put a client window one level
// down (openbox, mutter) or two (KWin: frame, wrapper, client); the bounds
// leave room for deeper ones while a deep or wide tree made by a hostile
// client costs at most this many windows' requests.
constexpr int kMaxSearchDepth = 8;
constexpr std::size_t kMaxWindowsSearched = 4096;
// Children followed below one window other than the root: a frame holds a
// few decorations beside its client, and a window with thousands of children
// must not use up the search before the other top-level windows are seen.
constexpr std::size_t kMaxChildrenFollowed = 64;

struct Property {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    unsigned long items = 0;
};

std::optional<Property> readProperty(Display* display, Window window, const char* name, Atom type) {
    Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return std::nullopt;
    Property property;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, atom, 0, kMaxPropertyLongs, False, type, &property.type,
                           &property.format, &property.items, &after, &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    std::size_t unit =
        property.format == 32 ? sizeof(long) : static_cast<std::size_t>(property.format / 8);
    property.bytes.assign(data, data + property.items * unit);
    XFree(data);
    return property;
}

std::optional<pid_t> windowPid(Display* display, Window window) {
    auto property = readProperty(display, window, kWindowPid, XA_CARDINAL);
    if (!property || property->format != 32 || property->items < 1)
        return std::nullopt;
    long value = 0;
    std::memcpy(&value, property->bytes.data(), sizeof value);
    return static_cast<pid_t>(value);
}

std::optional<std::string> windowTitle(Display* display, Window window) {
    Atom utf8 = XInternAtom(display, kUtf8String, False);
    if (auto name = readProperty(display, window, kWindowName, utf8); name && name->format == 8) {
        return std::string(name->bytes.begin(), name->bytes.end());
    }
    char* legacy = nullptr;
    if (XFetchName(display, window, &legacy) == 0 || legacy == nullptr)
        return std::nullopt;
    std::string title(legacy);
    XFree(legacy);
    return title;
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::vector<Window> childrenOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return {};
    std::vector<Window> list(children, children + count);
    if (children != nullptr)
        XFree(children);
    return list;
}

bool hasWmState(Display* display, Window window) {
    auto state = readProperty(display, window, kWmState, AnyPropertyType);
    return state && state->type != None;
}

std::vector<Window> clientList(Display* display) {
    auto clients = readProperty(display, DefaultRootWindow(display), kClientList, XA_WINDOW);
    std::vector<Window> list;
    if (!clients || clients->format != 32)
        return list;
    for (unsigned long i = 0; i < clients->items; ++i) {
        Window window = 0;
        std::memcpy(&window, clients->bytes.data() + i * sizeof(long), sizeof window);
        list.push_back(window);
    }
    return list;
}

// Level by level from the root, so that a deep tree cannot hide a shallow
// window. A managed client window (WM_STATE) ends its branch: what lies below
// is its application's own. Unmapped windows end theirs too: nothing below
// them is viewable.
template <typename Matches>
std::optional<Window> searchTree(Display* display, Matches&& matches) {
    struct Pending {
        Window window;
        int depth;
    };
    std::deque<Pending> pending;
    std::size_t searched = 0;
    std::size_t notSearched = 0;
    auto follow = [&](Window parent, int depth) {
        auto children = childrenOf(display, parent);
        std::size_t room = kMaxWindowsSearched - searched - pending.size();
        if (depth > 1)
            room = std::min(room, kMaxChildrenFollowed);
        std::size_t taken = std::min(room, children.size());
        for (std::size_t i = 0; i < taken; ++i)
            pending.push_back({children[i], depth});
        notSearched += children.size() - taken;
    };
    follow(DefaultRootWindow(display), 1);
    std::optional<Window> found;
    while (!pending.empty() && !found) {
        auto [window, depth] = pending.front();
        pending.pop_front();
        ++searched;
        if (!isViewable(display, window))
            continue;
        if (matches(window))
            found = window;
        else if (hasWmState(display, window))
            continue;
        else if (depth < kMaxSearchDepth)
            follow(window, depth + 1);
        else
            notSearched += childrenOf(display, window).size();
    }
    if (!found && notSearched > 0) {
        VNL_LOG_LIMITED(LOG_WARNING,
                        "accessibility: the search for a window looked at %zu windows and "
                        "left %zu below them unsearched (at most %zu below one window, %d "
                        "levels deep)",
                        searched, notSearched, kMaxChildrenFollowed, kMaxSearchDepth);
    }
    return found;
}

bool managerSupportsActivation(Display* display) {
    auto hints = readProperty(display, DefaultRootWindow(display), kSupportedHints, XA_ATOM);
    Atom wanted = XInternAtom(display, kActiveWindow, True);
    if (!hints || hints->format != 32 || wanted == None)
        return false;
    for (unsigned long i = 0; i < hints->items; ++i) {
        Atom atom = 0;
        std::memcpy(&atom, hints->bytes.data() + i * sizeof(long), sizeof atom);
        if (atom == wanted)
            return true;
    }
    return false;
}

}  // namespace

XTopLevelWindows::XTopLevelWindows(std::string displayName)
    : displayName_(std::move(displayName)) {}

XTopLevelWindows::~XTopLevelWindows() = default;

bool XTopLevelWindows::connected() {
    if (!connection_) {
        connection_ = std::make_unique<XDisplayConnection>(
            displayName_, "accessibility: windows cannot be raised");
    }
    return connection_->alive();
}

std::optional<XTopLevelWindows::WindowId> XTopLevelWindows::find(pid_t pid,
                                                                 std::string_view title) {
    if (!connected())
        return std::nullopt;
    Display* display = connection_->display();
    XErrorTrap trap(display);
    auto matches = [&](Window window) {
        return windowPid(display, window) == pid && windowTitle(display, window) == title &&
               isViewable(display, window);
    };
    // The window manager's list names its clients wherever their frames are;
    // the tree holds the rest (no window manager, or one that keeps no list).
    for (Window client : clientList(display)) {
        if (matches(client))
            return client;
    }
    return searchTree(display, matches);
}

std::optional<XTopLevelWindows::Frame> XTopLevelWindows::frame(WindowId window) {
    if (!connected())
        return std::nullopt;
    Display* display = connection_->display();
    XErrorTrap trap(display);
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) ||
        trap.sync() != 0) {
        return std::nullopt;
    }
    return Frame{{static_cast<double>(x), static_cast<double>(y)},
                 {static_cast<double>(attributes.width), static_cast<double>(attributes.height)}};
}

bool XTopLevelWindows::raise(WindowId window) {
    if (!connected())
        return false;
    Display* display = connection_->display();
    XErrorTrap trap(display);
    if (managerSupportsActivation(display)) {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom(display, kActiveWindow, False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = kSourcePager;
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request);
    } else {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    return trap.sync() == 0;
}

}  // namespace vnl::x11
