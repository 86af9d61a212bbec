/*
 * Finds the window under the X pointer, over a display connection that connected opens at first
 * use. pointer asks the root window for the pointer's screen position. windowUnderPointer walks
 * from the root down through the children under the pointer to a client window. It then reads that
 * window's size, screen position and title, and its application through XDesktopReader and
 * IdentityResolver. Each call returns nothing when the connection is not alive.
 */
#include "platform/x11/WindowUnderPointer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/XDisplayConnection.h"
#include "platform/workspace/IdentityResolver.h"
#include "platform/x11/XDesktopReader.h"

namespace vnl::x11 {

namespace {

// Passed to the connection as the words used when there is no display.
constexpr std::string_view kWithoutDisplay = "mouse position capture: no window can be found";
// Titles longer than this are cut.
constexpr long kMaxTitleUnits = 1024;

// Asks for zero units, so only the returned type matters: None means the window lacks the
// property.
bool hasProperty(Display* display, ::Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    if (data) {
        XFree(data);
    }
    return status == Success && type != None;
}

std::string titleOf(Display* display, ::Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so at most 4096 bytes are read. Only format-8 data of type
    // UTF8_STRING is taken.
    if (XGetWindowProperty(display, window, netName, 0, kMaxTitleUnits, False, utf8, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) {
        XFree(data);
    }
    // Without a UTF-8 _NET_WM_NAME, the title falls back to WM_NAME through XFetchName.
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

}  // namespace

WindowUnderPointer::WindowUnderPointer(const workspace::DesktopEntryIndex& entries, std::string displayName)
    : entries_(entries), displayName_(std::move(displayName)) {}

WindowUnderPointer::~WindowUnderPointer() = default;

bool WindowUnderPointer::connected() {
    // The connection is created only at the first call and is then reused, whether or not it is
    // alive.
    if (!connection_) {
        connection_ = std::make_unique<XDisplayConnection>(displayName_, kWithoutDisplay);
    }
    return connection_->alive();
}

std::optional<WindowUnderPointer::Point> WindowUnderPointer::pointer() {
    if (!connected()) {
        return std::nullopt;
    }
    Display* display = connection_->display();
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                       &mask)) {
        return std::nullopt;
    }
    // These are relative to the root window, so they are positions on the default screen.
    return Point{rootX, rootY};
}

std::optional<WindowUnderPointer::Window> WindowUnderPointer::windowUnderPointer() {
    if (!connected()) {
        return std::nullopt;
    }
    Display* display = connection_->display();
    const ::Window root = DefaultRootWindow(display);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    // Down from the root along the windows under the pointer to the first
    // one a window manager (or the application) marks as a client window;
    // without window manager, the top-level window itself.
    ::Window window = root;
    ::Window client = None;
    ::Window topLevel = None;
    // Example: root, then a window-manager frame, then an application window with WM_STATE. Depth
    // 0 reaches the frame, which becomes topLevel; depth 1 reaches the application window, which
    // becomes client and ends the loop.
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        ::Window rootReturn = 0, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(display, window, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask) ||
            child == None) {
            break;
        }
        window = child;
        if (topLevel == None) {
            topLevel = child;
        }
        if (hasProperty(display, window, wmState)) {
            client = window;
            break;
        }
    }
    // When no window within kMaxDepth levels carries WM_STATE, the first child of the root stands
    // in.
    if (client == None) {
        client = topLevel;
    }
    if (client == None) {
        return std::nullopt;
    }
    XWindowAttributes attributes{};
    ::Window ignored = 0;
    int x = 0, y = 0;
    // Translating the client's origin (0, 0) to the root gives its top-left corner on the screen,
    // whatever frames surround it.
    if (!XGetWindowAttributes(display, client, &attributes) || attributes.width <= 0 ||
        attributes.height <= 0 ||
        !XTranslateCoordinates(display, client, root, 0, 0, &x, &y, &ignored)) {
        return std::nullopt;
    }
    Window found;
    // Each call makes a new reader and resolver; the resolver works from the entries index given
    // at construction.
    found.application = workspace::IdentityResolver(entries_).resolve(XDesktopReader(display).hintsOf(client));
    found.title = titleOf(display, client);
    found.position = {x, y};
    found.width = attributes.width;
    found.height = attributes.height;
    return found;
}

}  // namespace vnl::x11
