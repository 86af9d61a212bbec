// Finding an application's window on a real X server (Xvfb) wherever a window
// manager put it: nested as KWin nests it (frame, wrapper, client) and at
// other depths, listed only in the window manager's client list, under a
// hostile client's deep and wide trees, and under a real window manager
// (openbox).

#include "platform/x11/XTopLevelWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/desktop/OpenboxServer.h"
#include "tests/fixtures/servers/XvfbServer.h"

namespace vnl::x11 {
namespace XTopLevelWindowsTest {
namespace {

using vnl::test::OpenboxServer;
using vnl::test::XvfbServer;

constexpr pid_t kPid = 4242;
constexpr pid_t kOtherPid = 4343;
constexpr char kTitle[] = "Timeline \xe2\x80\x94 Edit";
constexpr int kSide = 40;
// Each level of nesting sits this far into its parent, so a frame read from
// the wrong window shows.
constexpr int kOffset = 7;
// Normal state, as a window manager writes it on the clients it manages.
constexpr long kNormalState = 1;

// A test's own client of the X server: it makes windows as an application
// and a window manager would.
class Windows {
  public:
    explicit Windows(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~Windows() {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    bool ok() const { return display_ != nullptr; }
    Window root() const { return DefaultRootWindow(display_); }

    Window make(Window parent, bool mapped = true) {
        Window window =
            XCreateSimpleWindow(display_, parent, kOffset, kOffset, kSide, kSide, 0, 0, 0);
        if (mapped)
            XMapWindow(display_, window);
        return window;
    }

    // An application's window `levels` below the root, in frames that carry
    // nothing, as a window manager makes them; `managed` marks it as the
    // window manager marks its clients.
    Window client(int levels, pid_t pid, const std::string& title, bool managed = true) {
        Window parent = root();
        for (int level = 0; level < levels; ++level)
            parent = make(parent);
        // Named before it is shown, as an application does.
        Window window = make(parent, false);
        long pidValue = pid;
        XChangeProperty(display_, window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pidValue), 1);
        XChangeProperty(display_, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        if (managed) {
            long state[] = {kNormalState, None};
            XChangeProperty(display_, window, atom("WM_STATE"), atom("WM_STATE"), 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(state), 2);
        }
        XMapWindow(display_, window);
        XSync(display_, False);
        return window;
    }

    void listClients(std::vector<Window> clients) {
        std::vector<long> values(clients.begin(), clients.end());
        XChangeProperty(display_, root(), atom("_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(values.data()),
                        static_cast<int>(values.size()));
        XSync(display_, False);
    }

    void sync() { XSync(display_, False); }
    Display* display() const { return display_; }

  private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    Display* display_;
};

// Without a window manager: the test nests the windows itself. One server
// for every case; each case's windows go with its connection.
class XTopLevelWindowsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!XvfbServer::available())
            return;
        server_ = std::make_unique<XvfbServer>();
        // An X server resets when its last client leaves, and refuses
        // connections meanwhile: one stays for the whole suite.
        if (!server_->display().empty())
            keeper_ = std::make_unique<Windows>(server_->display());
    }
    static void TearDownTestSuite() {
        keeper_.reset();
        server_.reset();
    }

    void SetUp() override {
        if (!server_)
            GTEST_SKIP() << "needs Xvfb";
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not come up";
        windows_ = std::make_unique<Windows>(server_->display());
        ASSERT_TRUE(windows_->ok());
        found_ = std::make_unique<XTopLevelWindows>(server_->display());
    }

    static std::unique_ptr<XvfbServer> server_;
    static std::unique_ptr<Windows> keeper_;
    std::unique_ptr<Windows> windows_;
    std::unique_ptr<XTopLevelWindows> found_;
};

std::unique_ptr<XvfbServer> XTopLevelWindowsTest::server_;
std::unique_ptr<Windows> XTopLevelWindowsTest::keeper_;

TEST_F(XTopLevelWindowsTest, FindsTheClientAtTheDepthItsWindowManagerPutIt) {
    struct Case {
        const char* nesting;
        int levels;
        bool managed;
    };
    const Case cases[] = {
        {"no window manager: a child of the root", 0, false},
        {"one frame, as openbox and mutter frame", 1, true},
        {"frame and wrapper, as KWin frames", 2, true},
        {"deeper frames", 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nesting);
        Windows windows(server_->display());
        // What must not be taken for it: the same title of another process,
        // and the same process under another title, both nearer the root.
        windows.client(0, kOtherPid, kTitle);
        windows.client(0, kPid, "Timeline");
        Window wanted = windows.client(c.levels, kPid, kTitle, c.managed);
        XTopLevelWindows found(server_->display());
        EXPECT_EQ(found.find(kPid, kTitle), wanted);
        auto frame = found.frame(wanted);
        ASSERT_TRUE(frame.has_value());
        EXPECT_DOUBLE_EQ(frame->position.x, kOffset * (c.levels + 1));
        EXPECT_DOUBLE_EQ(frame->size.width, kSide);
    }
}

TEST_F(XTopLevelWindowsTest, FindsAClientBeyondTheSearchedDepthThatTheWindowManagerLists) {
    Window deep = windows_->client(12, kPid, kTitle);
    EXPECT_EQ(found_->find(kPid, kTitle), std::nullopt);
    windows_->listClients({windows_->root(), deep});
    EXPECT_EQ(found_->find(kPid, kTitle), deep);
}

// A hostile client's trees, made before the application's window so that the
// search meets them first: a chain thousands of levels deep and a top-level
// window with tens of thousands of children. The search stays within its
// bounds, says what it left, and still finds the application's window.
TEST_F(XTopLevelWindowsTest, FindsTheWindowBesideDeepAndWideTreesOfAHostileClient) {
    constexpr int kChainDepth = 3000;
    constexpr int kFanWidth = 5000;
    // Shown from the inside out and all at once: the server then lays out
    // each tree once, not once per window.
    std::vector<Window> chain{windows_->root()};
    for (int level = 0; level < kChainDepth; ++level)
        chain.push_back(windows_->make(chain.back(), false));
    for (auto link = chain.rbegin(); link + 1 != chain.rend(); ++link)
        XMapWindow(windows_->display(), *link);
    Window fan = windows_->make(windows_->root(), false);
    for (int child = 0; child < kFanWidth; ++child)
        windows_->make(fan, false);
    XMapSubwindows(windows_->display(), fan);
    XMapWindow(windows_->display(), fan);
    Window wanted = windows_->client(2, kPid, kTitle);

    log::Capture log;
    EXPECT_EQ(found_->find(kPid, kTitle), wanted);
    EXPECT_EQ(found_->find(kPid, "no such window"), std::nullopt);
    // The fan's children past those followed, and the chain's next link.
    EXPECT_TRUE(log.contains("left 4937 below them unsearched")) << log.all();
}

// A real window manager frames the window itself.
constexpr std::chrono::seconds kFramingLimit{20};
constexpr int kPollsBetweenShows = 200;

class XTopLevelWindowsUnderOpenboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XvfbServer::available() || !OpenboxServer::available())
            GTEST_SKIP() << "needs Xvfb and openbox";
        server_ = std::make_unique<XvfbServer>();
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not come up";
        display_ = std::make_unique<vnl::test::ScopedEnv>("DISPLAY", server_->display());
        manager_ = std::make_unique<OpenboxServer>(server_->display());
        ASSERT_TRUE(manager_->ready()) << "openbox did not come up";
    }

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<vnl::test::ScopedEnv> display_;
    std::unique_ptr<OpenboxServer> manager_;
};

TEST_F(XTopLevelWindowsUnderOpenboxTest, FindsTheWindowInItsFrame) {
    Windows windows(server_->display());
    ASSERT_TRUE(windows.ok());
    Window wanted = windows.client(0, kPid, kTitle, false);
    // A window shown while openbox still starts can go unseen by it: shown
    // again now and then, it asks openbox again.
    int polls = 0;
    auto framed = [&] {
        if (++polls % kPollsBetweenShows == 0)
            XMapWindow(windows.display(), wanted);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(windows.display(), wanted, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree(children);
        XWindowAttributes attributes{};
        return parent != root &&
               XGetWindowAttributes(windows.display(), wanted, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    };
    ASSERT_TRUE(vnl::test::eventually(framed, kFramingLimit)) << "openbox did not frame the window";
    XTopLevelWindows found(server_->display());
    EXPECT_EQ(found.find(kPid, kTitle), wanted);
    EXPECT_EQ(found.find(kOtherPid, kTitle), std::nullopt);
}

}  // namespace
}  // namespace XTopLevelWindowsTest
}  // namespace vnl::x11
