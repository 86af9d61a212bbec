// Presses in the first seconds of a start, on the whole road: the driver on
// a stored model large enough that building it takes a while, the unit
// simulator pressing a key at varied delays after the driver's identity
// request, the test's window manager naming the application in front on a
// private Xvfb, and an X client receiving the keys the driver posts. Each
// press types the front application's key, never the Default keyset's, and
// none is lost, whether it came before the model was ready or after.

// GoogleTest and the bench before any X header: X defines macros (None, Bool)
// that clash.
#include <gtest/gtest.h>

#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"

#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "platform/log/Log.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/VNL_MIDI_Drivers/actions/MidiServerWorld.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/desktop/TestWindowManager.h"
#include "tests/fixtures/desktop/XdgDataFolders.h"
#include "tests/fixtures/servers/XvfbServer.h"
#include "tests/platform/x11/XEventRecorder.h"
#include "tests/support/PrivateXdgFolders.h"

#include <X11/keysym.h>

namespace start_up_press_test {

using namespace std::chrono_literals;
using vnl::driver_tests::Bytes;
using vnl::x11::test::XEventRecorder;
using vnl::fixtures::UnitSimulator;
namespace keys = vnl::common;
namespace plist = vnl::plist;

using vnl::driver_tests::kMKeys;
// M1 types the keyset's own key; M2 types D in every keyset, to learn that
// what came before it was handled.
constexpr std::uint32_t kTypingKey = 0;
constexpr std::uint32_t kMarkKey = 1;
// Stored key codes.
constexpr std::int64_t kKeyCodeA = 0x00;
constexpr std::int64_t kKeyCodeB = 0x0B;
constexpr std::int64_t kKeyCodeD = 0x02;
constexpr std::int64_t kShiftModifier = 0x20000;
// Keysets of no application in front, each with the init tables' controls:
// they make the stored model slow to build, as a user's large one is (about
// a second on the sanitizer build of an idle machine).
constexpr int kFillerKeysets = 120;
// A bound for the road from the simulator to the X client on a busy machine.
constexpr auto kPatience = 60s;

plist::Dict Typing(std::int64_t keyCode, std::int64_t modifiers) {
    plist::Dict action;
    action.set(keys::VNL_Key_ActionType, std::int64_t{0x102});
    action.set(keys::VNL_Key_Sequence,
               plist::Array{vnl::driver_tests::archive::Keystroke(
                   static_cast<std::int32_t>(keyCode), static_cast<std::int32_t>(modifiers))});
    action.set(keys::VNL_Key_Delay, 0.0);
    action.set(keys::VNL_Key_Repeat, std::int64_t{0});
    return action;
}

// A keyset whose M1 types the key given and whose M2 types D.
plist::Dict MKeyset(const std::string& name, const std::string& signature,
                    const plist::Dict& typing) {
    plist::Array mKeys;
    for (std::uint32_t i = 0; i <= kMarkKey; ++i) {
        plist::Dict key;
        key.set(keys::VNL_Key_Name, "M" + std::to_string(i + 1));
        key.set(keys::VNL_Key_UserName, std::string());
        key.set(keys::VNL_Key_Type, std::int64_t{VNL_DriverControl::kButton});
        key.set(keys::VNL_Key_Latched, std::int64_t{0});
        key.set(keys::VNL_Key_Action, i == kTypingKey ? typing : Typing(kKeyCodeD, 0));
        mKeys.push_back(std::move(key));
    }
    plist::Dict layer;
    layer.set(keys::VNL_Key_Groups, plist::Array{std::move(mKeys)});
    plist::Dict keyset = vnl::driver_tests::archive::KeysetEntry(name, signature, "");
    keyset.set(keys::VNL_Key_Layers, plist::Array{layer, layer, layer, layer});
    return keyset;
}

// Default types Shift+A, the editor's keyset B.
plist::Dict LargeModel() {
    plist::Array keysets{MKeyset("Default", "----", Typing(kKeyCodeA, kShiftModifier)),
                         MKeyset("Editor", "EdIt", Typing(kKeyCodeB, 0))};
    for (int i = 0; i < kFillerKeysets; ++i) {
        keysets.push_back(
            vnl::driver_tests::archive::KeysetEntry("Filler " + std::to_string(i), "????", ""));
    }
    plist::Dict model;
    model.set(keys::VNL_Key_HasOwnerKeyset, false);
    model.set(keys::VNL_Key_Keysets, std::move(keysets));
    return model;
}

struct KeyStroke {
    int type;
    KeySym keysym;
    bool operator==(const KeyStroke&) const = default;
};

void PrintTo(const KeyStroke& stroke, std::ostream* out) {
    *out << (stroke.type == KeyPress ? "press " : "release ") << XKeysymToString(stroke.keysym);
}

class StartUpPressX11Test : public vnl::driver_tests::DriverBench {
  protected:
    void SetUp() override {
        if (!vnl::test::XvfbServer::available()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        server_ = std::make_unique<vnl::test::XvfbServer>();
        ASSERT_FALSE(server_->display().empty());
        manager_ = std::make_unique<vnl::test::TestWindowManager>(server_->display());
        ASSERT_TRUE(manager_->ok());
        recorder_ = std::make_unique<XEventRecorder>(server_->display());
        ASSERT_TRUE(recorder_->ok());
        display_ = std::make_unique<vnl::test::ScopedEnv>("DISPLAY", server_->display());
        desktop_.writeEntry(desktop_.system(), "org.example.Editor.desktop",
                            "[Desktop Entry]\nType=Application\nName=Editor\n"
                            "X-AppSignature=EdIt\n");
        manager_->activate(
            manager_->open({"editor", "Editor", "org.example.Editor", "", getpid()}));
    }
    // The driver goes while the display it posts to is still there.
    void TearDown() override { destroyDriver(); }

    // A driver of its own on the large model, started: it dials the unit
    // while the model is built.
    void startAfresh() {
        destroyDriver();
        plist::Dict prefs = vnl::driver_tests::preferencesFor(sim.port());
        prefs.set(keys::VNL_Key_ModelData, LargeModel());
        adopt(std::make_unique<vnl::driver_tests::ProductDriver>(
            host,
            std::make_unique<vnl::prefs::MemoryDomain>("com.varnel.TesselQV", std::move(prefs)),
            nullptr));
        start();
    }

    void press(std::uint32_t key) {
        EXPECT_TRUE(sim.send(vnl::driver_tests::PressOf(kMKeys, key, 1)));
        EXPECT_TRUE(sim.send(vnl::driver_tests::PressOf(kMKeys, key, 0)));
    }

    // The keys typed up to the mark key's, pressed now: the driver handles
    // the unit's keys in order, so all that the keys pressed before it typed
    // is in.
    std::vector<KeyStroke> strokesUpToTheMark() {
        press(kMarkKey);
        std::vector<KeyStroke> strokes;
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
            for (const XEventRecorder::Seen& event : recorder_->take()) {
                if (event.type != KeyPress && event.type != KeyRelease) {
                    continue;
                }
                if (event.keysym == XK_d) {
                    if (event.type == KeyRelease) {
                        return strokes;
                    }
                    continue;
                }
                strokes.push_back({event.type, event.keysym});
            }
        }
        ADD_FAILURE() << "the mark key never reached the X client";
        return strokes;
    }

    vnl::test_support::PrivateXdgFolders folders_;
    vnl::test::XdgDataFolders desktop_;
    std::unique_ptr<vnl::test::XvfbServer> server_;
    std::unique_ptr<vnl::test::TestWindowManager> manager_;
    std::unique_ptr<XEventRecorder> recorder_;
    std::unique_ptr<vnl::test::ScopedEnv> display_;
};

TEST_F(StartUpPressX11Test, APressInTheFirstSecondsTypesTheFrontApplicationsKey) {
    const std::vector<KeyStroke> typesB{{KeyPress, XK_b}, {KeyRelease, XK_b}};
    int beforeTheModel = 0;
    for (const auto delay : {0ms, 300ms, 700ms, 1000ms, 1400ms, 2000ms}) {
        SCOPED_TRACE(std::to_string(delay.count()) + " ms after the identity request");
        vnl::log::Capture log;
        // The new driver's own connection, so that a late request of the one
        // before is never taken for its.
        const std::size_t connection = sim.connectionCount();
        startAfresh();
        ASSERT_TRUE(sim.waitForConnections(connection + 1, kPatience));
        ASSERT_TRUE(vnl::driver_tests::eventually(
            [&] {
                return UnitSimulator::find(sim.receivedOn(connection),
                                           UnitSimulator::identityRequest()) != UnitSimulator::npos;
            },
            kPatience));
        std::this_thread::sleep_for(delay);
        press(kTypingKey);
        EXPECT_EQ(strokesUpToTheMark(), typesB) << log.all();
        EXPECT_TRUE(recorder_->keycodesDown().empty());
        beforeTheModel += log.contains("came before the stored model was ready") ? 1 : 0;
    }
    // How often the window was met; the keys are right either way.
    std::cout << beforeTheModel << " of 6 presses came before the stored model was ready\n";
}

}  // namespace start_up_press_test
