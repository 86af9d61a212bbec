// The connection watch on test time: 'Cnct' every second while the unit is
// not connected, only port checks once it is, a new look for the driver's
// port when it goes away, and the connection menu item right from the start.

#include <QAction>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/log/Log.h"
#include "tests/app/shell/ShellFixture.h"

namespace vnl::shell::test {
namespace {

using namespace std::chrono_literals;
using namespace common::message;

// Runs the shell against a fake driver port on test timers, so each second of watching is stepped
// with timers.advance and never waited for in real time.
class ConnectionWatchTest : public ShellFixture {
  protected:
    // Returns the first action of the menu bar's "Connection" menu, which is where the watch shows
    // its state; QList::value gives nullptr when that menu is empty, and the loop gives nullptr
    // when there is no such menu.
    QAction* item() const {
        for (QAction* menu : window->menuBar()->actions()) {
            if (menu->menu() && menu->text() == "Connection") {
                return menu->menu()->actions().value(0);
            }
        }
        return nullptr;
    }

    // Lets the queued state change run.
    void settle() { processFor(20ms); }
};

TEST_F(ConnectionWatchTest, WithoutTheUnitTheDriverIsAskedEverySecondAndTheItemOffersToReconnect) {
    ASSERT_TRUE(driver.open());
    driver.setConnected(false);
    start();
    settle();
    ASSERT_NE(item(), nullptr);
    EXPECT_EQ(item()->text(), "Reconnect");
    EXPECT_TRUE(item()->isEnabled());
    // The first status request is sent by start itself, before any timer has run.
    const std::size_t first = driver.count(kConnectStatusRequest);
    EXPECT_EQ(first, 1u);

    // 999 ms leaves the count at 1, one more millisecond completes the one-second period and makes
    // it 2, and 3 s more adds three periods, giving 5.
    timers.advance(999ms);
    EXPECT_EQ(driver.count(kConnectStatusRequest), 1u);
    timers.advance(1ms);
    EXPECT_EQ(driver.count(kConnectStatusRequest), 2u);
    timers.advance(3s);
    EXPECT_EQ(driver.count(kConnectStatusRequest), 5u);
}

TEST_F(ConnectionWatchTest, OnceConnectedOnlyThePortIsCheckedAndTheItemIsDisabled) {
    ASSERT_TRUE(driver.open());
    driver.setConnected(false);
    start();
    // The fake driver reports the connection only from here on, so the next one-second check is
    // the one that finds it.
    driver.setConnected(true);
    timers.advance(1s);
    settle();
    EXPECT_TRUE(controller->connected());
    EXPECT_EQ(item()->text(), "(connected)");
    EXPECT_FALSE(item()->isEnabled());
    EXPECT_EQ(window->connectionField()->text(), "connected");

    // From here only the 1500 ms port check should fire: 15 s is exactly ten of its periods, so
    // the next one is a full 1500 ms away and no status request is added.
    const std::size_t asked = driver.count(kConnectStatusRequest);
    timers.advance(15s);
    EXPECT_EQ(driver.count(kConnectStatusRequest), asked);
    EXPECT_EQ(timers.nextDelay(), runloop::Scheduler::Duration(1500ms) - 15s % 1500ms);
}

TEST_F(ConnectionWatchTest, WhenTheDriverRestartsItsPortIsFoundAgainAndAskedAtOnce) {
    ASSERT_TRUE(driver.open());
    driver.setConnected(true);
    start();
    driver.close();
    // Waits until the messenger has seen the driver's port go, so the watch has really lost it
    // before the driver opens again.
    ASSERT_TRUE(processUntil([&] { return !controller->messenger()->isRemotePortValid(); }));
    ASSERT_TRUE(driver.open());
    // Drops what the driver recorded so far, so the counts below hold only what follows the
    // return.
    driver.clear();

    timers.advance(1500ms);
    EXPECT_TRUE(driver.waitFor(kPortConnect));
    EXPECT_EQ(driver.count(kConnectStatusRequest), 1u);
    EXPECT_TRUE(controller->connected());
}

// Two outside checks on top of start's: if each one added a timer, one second would bring several
// requests and several pending timers instead of one of each.
TEST_F(ConnectionWatchTest, ChecksFromOutsideTheWatchReplaceItsTimerInsteadOfAddingAChain) {
    ASSERT_TRUE(driver.open());
    driver.setConnected(false);
    start();
    controller->checkConnection();
    controller->checkConnection();
    driver.clear();
    timers.advance(1s);
    EXPECT_EQ(driver.count(kConnectStatusRequest), 1u);
    EXPECT_EQ(timers.pending(), 1u);
}

TEST_F(ConnectionWatchTest, TheDriversReportChangesTheItemAtOnce) {
    ASSERT_TRUE(driver.open());
    driver.setConnected(false);
    start();
    // A kConnectState message carrying 1, pushed as the driver would send it, must change the item
    // without any timer advance.
    common::SOneIntSpec up(1);
    ASSERT_TRUE(driver.push(common::kEditorClientID, kConnectState, up.Serialize()));
    ASSERT_TRUE(processUntil([&] { return controller->connected(); }));
    EXPECT_EQ(item()->text(), "(connected)");
    EXPECT_EQ(window->connectionField()->text(), "connected");
}

TEST_F(ConnectionWatchTest, ReconnectAsksTheDriverToResetItsSocketToTheStoredAddress) {
    ASSERT_TRUE(driver.open());
    driver.setConnected(false);
    start();
    controller->setIpAddress("127.0.0.1");
    controller->setEthernetPort(5004);
    item()->trigger();
    ASSERT_TRUE(driver.waitFor(kResetSocket));
    // The reset message must carry the stored address: its size and its last word are checked
    // against what setIpAddress and setEthernetPort stored.
    EXPECT_EQ(driver.messagesWithCode(kResetSocket).back().payload.size(), 14u);
    EXPECT_EQ(lastWord(kResetSocket), 0x2E373231u);  // "127."

    driver.setConnected(true);
    controller->checkConnection();
    driver.clear();
    item()->trigger();  // disabled while connected: nothing is sent
    // Gives any queued send time to happen, so the zero count below is not simply early.
    processFor(50ms);
    EXPECT_EQ(driver.count(kResetSocket), 0u);
}

}  // namespace
}  // namespace vnl::shell::test
