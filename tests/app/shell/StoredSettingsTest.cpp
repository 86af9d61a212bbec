// Stored settings: the model written through after changes and on SIGTERM,
// the Ethernet preferences sheet with its range checks, and the relay-port
// sheet with the free-port search.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselKeyset.h"
#include "platform/plist/Xml.h"
#include "platform/ports/RemotePort.h"
#include "platform/runloop/LoopbackPortProbe.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/servers/ChildProcess.h"

namespace vnl::shell::test {
namespace {

using namespace std::chrono_literals;
using namespace common::message;

// The fake driver port is opened before start(), so it already exists when the controller
// launches. A failed open ends the test before any controller is made.
class StoredSettingsTest : public ShellFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(driver.open());
        start();
    }

    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    PreferencesSheet& openPreferences() {
        controller->showPreferencePanel();
        EXPECT_NE(controller->preferencePanel(), nullptr);
        return *controller->preferencePanel();
    }

    // Writes raw text into the four address fields and the port field without checking it; the
    // sheet checks the values only when OK is clicked.
    void type(PreferencesSheet& sheet, const char* address[4], const char* port) {
        for (int i = 0; i < 4; ++i) {
            sheet.ipAddressFields[i]->setText(address[i]);
        }
        sheet.ethernetPortField->setText(port);
    }

    // Returns nullopt both when the key is absent and when it holds no string, so a test can tell
    // "not yet written" apart from any stored address.
    std::optional<std::string> storedAddress() const {
        const auto value = defaults->value(common::VNL_Key_IPAddress);
        return value && value->string() ? std::optional(*value->string()) : std::nullopt;
    }
};

TEST_F(StoredSettingsTest, AddressFieldsTakeUpToThreeDigitsEach) {
    struct Case {
        const char* address;
        std::vector<std::string> fields;
    };
    // The cases cover a valid address split into four parts; "1234.5.6.7" cut to "123" with the
    // other fields empty; a three-part address that leaves the fourth field empty; and empty or
    // non-numeric input, which leaves every field empty.
    const Case cases[] = {
        {"127.0.0.5", {"127", "0", "0", "5"}},    {"1234.5.6.7", {"123", "", "", ""}},
        {"127.168.1", {"127", "168", "1", ""}}, {"", {"", "", "", ""}},
        {"a.1.2.3", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        controller->setIpAddress(c.address);
        PreferencesSheet& sheet = openPreferences();
        std::vector<std::string> fields;
        for (QLineEdit* field : sheet.ipAddressFields) {
            fields.push_back(field->text().toStdString());
        }
        EXPECT_EQ(fields, c.fields) << c.address;
        // Closing the sheet makes the next openPreferences read the newly set address again.
        controller->cancelPrefsWindow();
    }
}

TEST_F(StoredSettingsTest, AddressesTheDriverCannotReachAndPortsOutOfRangeAreRefused) {
    struct Case {
        const char* address[4];
        const char* port;
        const char* message;
    };
    // The cases are ordered as follows: an octet out of range, an empty octet, ports 0, 65536 and
    // empty, and finally three well-formed addresses the driver cannot connect to.
    const Case cases[] = {
        {{"10", "0", "256", "5"}, "23", "Each part of the address is a number from 0 to 255."},
        {{"10", "", "0", "5"}, "23", "Each part of the address is a number from 0 to 255."},
        {{"10", "0", "0", "5"}, "0", "The port is a number from 1 to 65535."},
        {{"10", "0", "0", "5"}, "65536", "The port is a number from 1 to 65535."},
        {{"10", "0", "0", "5"}, "", "The port is a number from 1 to 65535."},
        {{"0", "0", "0", "0"},
         "23",
         "0.0.0.0 names no machine: the driver cannot connect to it. Enter the unit's own "
         "address."},
        {{"255", "255", "255", "255"},
         "23",
         "255.255.255.255 is the broadcast address: the driver cannot connect to it. Enter the "
         "unit's own address."},
        {{"239", "1", "1", "1"},
         "23",
         "239.1.1.1 is a multicast address: the driver cannot connect to it. Enter the unit's "
         "own address."},
    };
    PreferencesSheet& sheet = openPreferences();
    for (const Case& c : cases) {
        // cases is const, so each address array holds const pointers; the cast drops that outer
        // const to fit the parameter of type.
        type(sheet, const_cast<const char**>(c.address), c.port);
        sheet.okButton->click();
        // A refused OK leaves the sheet open and shows its reason in the message label.
        EXPECT_TRUE(sheet.isVisible()) << c.message;
        EXPECT_EQ(sheet.messageLabel->text().toStdString(), c.message);
    }
    // Gives Qt's loop time to deliver a reset that must not come. The controller keeps the address
    // it started with.
    processFor(50ms);
    EXPECT_EQ(driver.count(kResetSocket), 0u);
    EXPECT_EQ(controller->ipAddress(), "127.0.0.1");
}

TEST_F(StoredSettingsTest, ConfirmedPreferencesReachTheDriverAndTheStoreAfterTheirDelay) {
    PreferencesSheet& sheet = openPreferences();
    // The leading zeros in "005" are accepted and dropped, so the result reads 127.0.0.5.
    const char* address[4] = {"127", "0", "0", "005"};
    type(sheet, address, "5004");
    sheet.okButton->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(controller->ipAddress(), "127.0.0.5");
    EXPECT_EQ(controller->ethernetPort(), 5004u);
    // The driver hears of the change at once, while the store waits for the write-through delay on
    // the manual timers.
    ASSERT_TRUE(driver.waitFor(kResetSocket));
    EXPECT_EQ(lastWord(kResetSocket), 0x2E373231u);  // "127."

    // Nothing is written yet, because the manual clock has not moved.
    EXPECT_EQ(storedAddress(), std::nullopt);
    timers.advance(VNLController::kWriteThroughDelay);
    EXPECT_EQ(storedAddress(), "127.0.0.5");
    EXPECT_EQ(defaults->value(common::VNL_Key_EthernetPort)->int64(), 5004);

    // Confirming again without a change still resets the driver's link.
    driver.clear();
    openPreferences().okButton->click();
    EXPECT_TRUE(driver.waitFor(kResetSocket));
}

// The timeline is: a change at 0 ms, then two more at 400 ms. At 899 ms nothing is stored; at 900
// ms, which is 500 ms after the last change, the model is stored. The wait therefore restarts at
// each change rather than counting from the first.
TEST_F(StoredSettingsTest, ChangesAreWrittenOnceTheySettleAndSurviveACrash) {
    controller->reverseRBButtons();
    timers.advance(400ms);
    controller->reverseRBButtons();
    controller->reverseRBButtons();
    timers.advance(499ms);
    EXPECT_FALSE(defaults->value(common::VNL_Key_ModelData));
    timers.advance(1ms);
    ASSERT_TRUE(defaults->value(common::VNL_Key_ModelData));

    // A controller that never quits properly; the next one finds the change.
    window.reset();
    controller.reset();
    start();
    // Three reversals leave the buttons reversed, and the new controller reads this from the
    // store.
    EXPECT_TRUE(controller->tesselModel()->selectedTesselKeyset()->reverseRBButtons());
}

// Another keyset uses port 65534 and a foreign socket holds 65533; the expected answer, 65532, is
// the next port below both.
TEST_F(StoredSettingsTest, FreePortSearchSkipsTakenPortsAndOtherKeysetsPorts) {
    controller->modelData()->addKeysetWithName(std::string("Editor"),
                                               plist::fourCCFromString("Edtr"));
    app::VNLKeyset& editor = *controller->modelData()->keysetAtIndex(1);
    editor.setConnectViaEthernet(true);
    editor.setEthernetPort(65534);
    // Someone else listens on 65533.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(65533);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The bind fails if someone else already holds 65533; either way, the test only means
    // something when 65533 is unavailable.
    const bool taken = ::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ASSERT_TRUE(taken || !runloop::isLoopbackTcpPortFree(65533));
    ASSERT_TRUE(runloop::isLoopbackTcpPortFree(65532)) << "the test needs port 65532 free";

    controller->showAppPortPanel();
    AppPortSheet& sheet = *controller->appPortPanel();
    controller->findAvailablePort();
    EXPECT_EQ(sheet.appPortField->text(), "65532");
    EXPECT_TRUE(sheet.connectCell->isChecked());
    controller->cancelAppPortWindow();

    // The selected keyset may keep its own port.
    controller->setSelectedKeyset(1);
    // With the Editor keyset itself selected, its own 65534 is no longer excluded, and the search
    // returns it.
    controller->showAppPortPanel();
    controller->findAvailablePort();
    EXPECT_EQ(sheet.appPortField->text(), "65534");
    ::close(other);
}

TEST_F(StoredSettingsTest, NotConnectingSendsMinusOneKeepsThePortAndStoresAtOnce) {
    app::VNLKeyset& keyset = *controller->modelData()->selectedKeyset();
    keyset.setConnectViaEthernet(true);
    keyset.setEthernetPort(50000);
    controller->showAppPortPanel();
    AppPortSheet& sheet = *controller->appPortPanel();
    sheet.doNotConnectCell->setChecked(true);
    // Choosing not to connect clears the keyset's Ethernet flag but leaves its port number in
    // place.
    sheet.okButton->click();

    ASSERT_TRUE(driver.waitFor(kAppEthernetPort));
    EXPECT_FALSE(keyset.connectViaEthernet());
    EXPECT_EQ(keyset.ethernetPort(), 50000u);
    const auto payload = driver.messagesWithCode(kAppEthernetPort).back().payload;
    // The payload is an XML property list whose value entry carries -1 for "not connecting".
    const auto read = plist::readXml(std::string(payload.begin(), payload.end()));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().dict()->int64(common::VNL_Key_Prop_Value), -1);
    // No timers.advance came before this check, so this choice is stored at once, not after the
    // write-through delay.
    EXPECT_TRUE(defaults->value(common::VNL_Key_ModelData));
}

TEST_F(StoredSettingsTest, ThePortSheetNamesWhomItServesAndTakesAPortOnlyWhenConnecting) {
    controller->showAppPortPanel();
    AppPortSheet& sheet = *controller->appPortPanel();
    EXPECT_EQ(sheet.connectCell->text(),
              "Applications without a keyset of their own will "
              "connect\nto the Tessel via ethernet on this port:");
    EXPECT_EQ(sheet.doNotConnectCell->text(),
              "Applications without a keyset of their own will "
              "not\nconnect to the Tessel via ethernet");
    // The fresh default keyset does not connect over Ethernet, so the sheet opens with the port
    // field disabled.
    ASSERT_TRUE(sheet.doNotConnectCell->isChecked());
    EXPECT_FALSE(sheet.appPortField->isEnabled());
    sheet.connectCell->setChecked(true);
    EXPECT_TRUE(sheet.appPortField->isEnabled());
    controller->cancelAppPortWindow();

    controller->modelData()->addKeysetWithName(std::string("Editor"),
                                               plist::fourCCFromString("Edtr"));
    controller->setSelectedKeyset(1);
    controller->showAppPortPanel();
    // The text names the selected keyset's application once it has its own keyset instead of the
    // default.
    EXPECT_EQ(sheet.connectCell->text(),
              "The application Editor will connect\nto the Tessel via ethernet on this port:");
    // connectCell was checked for the default keyset before the cancel; reopening for Editor shows
    // Editor's own not-connecting state.
    EXPECT_FALSE(sheet.appPortField->isEnabled()) << "the sheet kept the last keyset's choice";
}

TEST_F(StoredSettingsTest, ARelayPortOutOfRangeIsRefusedWithAMessage) {
    controller->showAppPortPanel();
    AppPortSheet& sheet = *controller->appPortPanel();
    // 0 is below the range and 99999 above it; both keep the sheet open with the same message.
    for (const char* port : {"0", "99999"}) {
        sheet.appPortField->setText(port);
        sheet.connectCell->setChecked(true);
        sheet.okButton->click();
        EXPECT_TRUE(sheet.isVisible()) << port;
        EXPECT_EQ(sheet.messageLabel->text(), "The port is a number from 1 to 65535.");
    }
    // An empty field is refused too, though its message is not checked here.
    sheet.appPortField->clear();
    sheet.okButton->click();
    EXPECT_TRUE(sheet.isVisible());
}

// Runs the built application as a child process and ends it with SIGTERM instead of a normal quit;
// the model must still reach the store.
TEST(TesselQVProcessTest, SigtermStoresTheModelBeforeTheApplicationEnds) {
    test_support::PrivateXdgFolders folders;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    vnl::test::ChildProcess application({VNL_TESSELQV});
    ASSERT_TRUE(application.started());
    // Up once its own port answers lookups. A bound, not a delay: alone the
    // sanitized application opens its port after about 2 s, nearly all of it
    // CPU spent loading and relocating its libraries, which a machine busy
    // with parallel builds and tests stretches many times over.
    ASSERT_TRUE(vnl::test::eventually(
        [] { return ports::RemotePort::lookup("VNL_MessagePort_Tesl").port != nullptr; },
        std::chrono::seconds(60)))
        << "the application never opened its port";
    // An exit status of 0 means the application handled the signal and exited normally instead of
    // being killed by it.
    ASSERT_EQ(::kill(application.pid(), SIGTERM), 0);
    EXPECT_EQ(application.join(), 0);

    const auto stored = prefs::FileDomain::open(TesselController::kPreferencesDomain);
    const auto model = stored->value(common::VNL_Key_ModelData);
    // The store must hold the model as a dictionary with its keysets, and an IP address as well.
    ASSERT_TRUE(model && model->dict());
    EXPECT_TRUE(model->dict()->contains(common::VNL_Key_Keysets));
    EXPECT_TRUE(stored->value(common::VNL_Key_IPAddress));
}

}  // namespace
}  // namespace vnl::shell::test
