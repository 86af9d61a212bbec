// The driver follows the application in front on a real X server: the test
// plays the window manager on its own Xvfb, the unit simulator plays the
// unit, and the configuration application's client listens on its own port.

// GoogleTest and the bench before any X header: X defines macros (None, Bool)
// that clash.
#include <gtest/gtest.h>

#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_Driver_FrontAppObserver.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "platform/ports/LocalPort.h"
#include "platform/runloop/SteadyClock.h"
#include "platform/x11/X11Workspace.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/fixtures/RunOn.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/desktop/TestWindowManager.h"
#include "tests/fixtures/desktop/XdgDataFolders.h"
#include "tests/fixtures/servers/XvfbServer.h"

namespace vnl::driver_tests {
namespace {

namespace keys = vnl::common;
using test::TestWindowManager;

// The application's desktop entry as it ships.
std::string ShippedEditorEntry() {
    const char* root = std::getenv("VNL_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(root ? root : ".") / "app" / "TesselQV.desktop");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of the test's own for message ports.
class PrivateRuntimeFolder {
  public:
    // path_ is declared before variable_, so the folder exists and its name is set before the
    // ScopedEnv points XDG_RUNTIME_DIR at it; swapping the two fields would hand the variable an
    // empty path.
    PrivateRuntimeFolder() : path_(MakeFolder()), variable_("XDG_RUNTIME_DIR", path_) {}
    // The destructor body runs before the members are destroyed, so the folder and any message
    // ports left in it are removed while variable_ is still alive.
    ~PrivateRuntimeFolder() { std::filesystem::remove_all(path_); }

  private:
    // mkdtemp rewrites the trailing XXXXXX in place, so the returned pattern is the created
    // folder's name; a failure only records a non-fatal expectation, and construction carries on.
    static std::string MakeFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vnl-front-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        return pattern;
    }

    std::string path_;
    test::ScopedEnv variable_;
};

class FrontApplicationX11Test : public DriverBench {
  protected:
    // Every member below depends on the X server, so a missing Xvfb skips the whole test before
    // anything is started.
    void SetUp() override {
        if (!test::XvfbServer::available()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        server_ = std::make_unique<test::XvfbServer>();
        ASSERT_FALSE(server_->display().empty());
        manager_ = std::make_unique<TestWindowManager>(server_->display());
        ASSERT_TRUE(manager_->ok());
        // DISPLAY is set only after the window manager is running, so the driver and any
        // X11Workspace made later connect to this private server.
        display_ = std::make_unique<test::ScopedEnv>("DISPLAY", server_->display());
        // The editor's entry carries the signature EdIt, which matches keyset 1; the viewer's has
        // none and can only be matched by its bundle identifier, keyset 2.
        folders_.writeEntry(folders_.system(), "org.example.Editor.desktop",
                            "[Desktop Entry]\nType=Application\nName=Editor\n"
                            "X-AppSignature=EdIt\n");
        folders_.writeEntry(folders_.system(), "org.example.Viewer.desktop",
                            "[Desktop Entry]\nType=Application\nName=Viewer\n");
        folders_.writeEntry(folders_.home(), "TesselQV.desktop", ShippedEditorEntry());
        // The client port made in registerEditorClient delivers its messages on this loop, so it
        // must already be running.
        clientLoop_.start();
    }

    void TearDown() override {
        // A messenger the test made is detached from the context on the driver's loop before it is
        // freed, so the context never holds a dangling pointer; only then is the driver destroyed.
        if (driver) {
            onLoop([this] {
                if (ownMessenger_) {
                    driver->Context().SetMessenger(nullptr);
                    ownMessenger_.reset();
                }
                return 0;
            });
            destroyDriver();
        }
        // The client port is released while clientLoop_ still runs, then the loop is stopped and
        // joined.
        client_.reset();
        clientLoop_.stop();
        clientLoop_.join();
    }

    // Keyset 1 for the editor (by signature), 2 for the viewer (by bundle
    // identifier); the driver connected and the unit identified.
    void startDriver() {
        plist::Dict model;
        // The keysets are indexed in array order: 0 is Default, 1 matches the signature EdIt, and
        // 2 matches the bundle identifier org.example.Viewer under the wildcard signature.
        model.set(keys::VNL_Key_HasOwnerKeyset, false);
        model.set(keys::VNL_Key_Keysets,
                  plist::Array{archive::KeysetEntry("Default", "----", ""),
                               archive::KeysetEntry("Editor", "EdIt", ""),
                               archive::KeysetEntry("Viewer", "????", "org.example.Viewer")});
        // preferencesFor(sim.port()) directs the driver to the unit simulator.
        plist::Dict prefs = preferencesFor(sim.port());
        prefs.set(keys::VNL_Key_ModelData, std::move(model));
        adopt(std::make_unique<ProductDriver>(
            host, std::make_unique<prefs::MemoryDomain>("com.varnel.TesselQV", std::move(prefs)),
            nullptr));
        startIdentified();
    }

    // The configuration application's client, registered with the driver's
    // messenger (one of the test's own when the driver has none).
    void registerEditorClient() {
        // The handler runs on clientLoop_'s thread and returns no reply; it takes mutex_ because
        // currentControlReport reads received_ from the test's thread.
        auto created = ports::LocalPort::create(
            *keys::ClientPortName(keys::kEditorClientID), clientLoop_,
            [this](std::uint32_t code, std::span<const std::uint8_t> payload) {
                std::lock_guard lock(mutex_);
                received_.push_back({code, ports::Bytes(payload.begin(), payload.end())});
                return std::optional<ports::Bytes>();
            });
        ASSERT_TRUE(created.port) << "the client port could not be opened";
        client_ = std::move(created.port);
        // This runs on the driver's loop. If the driver has no messenger, a test-owned one is
        // created with clock_ and the two port names and installed, and registering the editor
        // client must then succeed.
        ASSERT_TRUE(onLoop([this] {
            DriverContext& context = driver->Context();
            if (!context.Messenger()) {
                ownMessenger_ = std::make_unique<VNL_Messenger>(
                    context, driver->IOExecutor(), clock_, keys::VNL_TesselCFMessagePortName,
                    keys::VNL_TesselServerCFMessagePortName);
                context.SetMessenger(ownMessenger_.get());
            }
            return context.Messenger()->Ports().RegisterClient(keys::kEditorClientID);
        }));
    }

    // Both readers query the driver's state on its own loop rather than from the test's thread.
    std::uint32_t selectedKeyset() {
        return onLoop([this] { return driver->IOProcessor()->Model()->SelectedKeysetIndex(); });
    }
    bool editMode() {
        return onLoop(
            [this] { return driver->IOProcessor()->Services().Editor().EditorInFront(); });
    }
    // The first kCurrentControl message that deserializes wins; messages with other codes, or ones
    // that fail to decode, are skipped.
    std::optional<common::SCurrentControlInfoSpec> currentControlReport() {
        std::lock_guard lock(mutex_);
        for (const auto& [code, payload] : received_) {
            common::SCurrentControlInfoSpec record;
            if (code == keys::message::kCurrentControl && record.Deserialize(payload)) {
                return record;
            }
        }
        return std::nullopt;
    }

    test::XdgDataFolders folders_;
    PrivateRuntimeFolder runtime_;
    std::unique_ptr<test::XvfbServer> server_;
    std::unique_ptr<TestWindowManager> manager_;
    std::unique_ptr<test::ScopedEnv> display_;
    // clock_ is declared before ownMessenger_, so it outlives the messenger, which uses it.
    runloop::SteadyClock clock_;
    std::unique_ptr<VNL_Messenger> ownMessenger_;
    runloop::Executor clientLoop_;
    std::unique_ptr<ports::LocalPort> client_;
    // mutex_ guards received_ between clientLoop_'s thread and the test's thread.
    std::mutex mutex_;
    std::vector<std::pair<std::uint32_t, ports::Bytes>> received_;
};

TEST_F(FrontApplicationX11Test, TheActiveWindowsApplicationChoosesTheKeysetAndTheEditorEditMode) {
    Window editor = manager_->open({"editor", "Editor", "org.example.Editor", "", getpid()});
    Window viewer = manager_->open({"viewer", "org.example.Viewer", "", "", getpid()});
    Window tessel = manager_->open({"TesselQV", "TesselQV", "", "", getpid()});
    // The editor is in front before the driver starts, so the first reading of the front
    // application selects keyset 1.
    manager_->activate(editor);
    startDriver();
    registerEditorClient();
    ASSERT_TRUE(eventually([&] { return selectedKeyset() == 1; }))
        << "the application in front at start";

    manager_->activate(viewer);
    ASSERT_TRUE(eventually([&] { return selectedKeyset() == 2; })) << "by bundle identifier";
    // The simulated unit sends this while keyset 2 is selected, so the control operated last
    // belongs to keyset 2.
    const Bytes rightEncoderTurn{0xBF, 0x60, 0x01};
    ASSERT_TRUE(sim.send(rightEncoderTurn));
    ASSERT_TRUE(eventually([&] {
        return onLoop([this] {
            const CurrentControlRecord& current = driver->IOProcessor()->CurrentControl();
            return current.group ==
                       static_cast<std::uint32_t>(common::ControlGroup::RightEncoders) &&
                   current.control == 0;
        });
    })) << "the encoder turn was never dispatched";

    manager_->activate(editor);
    ASSERT_TRUE(eventually([&] { return selectedKeyset() == 1; }));
    // Putting TesselQV in front turns edit mode on; the CurC report then names keyset 2, the
    // keyset of the encoder turn, and keyset 2 stays selected instead of following the front
    // window.
    manager_->activate(tessel);
    ASSERT_TRUE(eventually([&] { return editMode(); }));
    ASSERT_TRUE(eventually([&] { return currentControlReport().has_value(); }))
        << "'CurC' never reached the configuration application";
    const auto report = *currentControlReport();
    EXPECT_EQ(report.keyset, 2u) << "the keyset of the control last operated";
    EXPECT_EQ(report.group, static_cast<std::uint32_t>(common::ControlGroup::RightEncoders));
    EXPECT_EQ(selectedKeyset(), 2u);

    // Once the editor is back in front, edit mode ends and the selection follows the front
    // application again, returning to keyset 1.
    manager_->activate(editor);
    ASSERT_TRUE(eventually([&] { return !editMode(); }));
    EXPECT_TRUE(eventually([&] { return selectedKeyset() == 1; }));
}

// The observer alone, on an executor of the test's: activations that come
// between two checks are one change, with the later application.
TEST_F(FrontApplicationX11Test, TwoSwitchesBetweenChecksAreOneChangeWithTheLaterApplication) {
    Window editor = manager_->open({"editor", "Editor", "org.example.Editor", "", getpid()});
    Window viewer = manager_->open({"viewer", "org.example.Viewer", "", "", getpid()});
    Window tessel = manager_->open({"TesselQV", "TesselQV", "", "", getpid()});
    // TesselQV is active before the observer exists, so the first check reports it as a change.
    manager_->activate(tessel);
    runloop::Executor loop;
    loop.start();
    std::unique_ptr<VNL_Driver_FrontAppObserver> observer;
    // The observer is created, queried and destroyed only through runOn, so every call runs on
    // loop's thread together with its workspace.
    test::runOn(loop, [&] {
        observer = std::make_unique<VNL_Driver_FrontAppObserver>(
            std::make_unique<x11::X11Workspace>(loop, server_->display()));
        observer->observe();
        return 0;
    });
    // Each call reports whether the front application changed since the previous call, along with
    // its signature and bundle identifier.
    auto take = [&] {
        return test::runOn(loop, [&] {
            std::uint32_t signature = 0;
            std::string bundleId;
            const bool changed =
                CFWorkspace_FrontApplicationSignatureAndID(observer.get(), signature, bundleId);
            return std::make_tuple(changed, signature, bundleId);
        });
    };
    EXPECT_EQ(take(),
              std::make_tuple(true, plist::fourCCFromString("Tesl"), std::string("TesselQV")));

    manager_->activate(editor);
    manager_->activate(viewer);
    // Waiting until the observer records the viewer ensures both activations have been seen before
    // the next check, so exactly one change is expected.
    ASSERT_TRUE(eventually([&] {
        return test::runOn(loop, [&] { return observer->bundleID() == "org.example.Viewer"; });
    }));
    EXPECT_EQ(take(), std::make_tuple(true, VNL_Driver_FrontAppObserver::kNoSignature,
                                      std::string("org.example.Viewer")));
    // With no activation since the last check, a third check reports no change.
    EXPECT_EQ(std::get<0>(take()), false);

    // The observer is destroyed on its loop before that loop is stopped and joined.
    test::runOn(loop, [&] {
        observer.reset();
        return 0;
    });
    loop.stop();
    loop.join();
}

}  // namespace
}  // namespace vnl::driver_tests
