// The relays over real loopback sockets: servers from the stored keysets,
// bytes both ways only while the keyset's application is in front, one
// client at a time, a slow reader, and servers moved and closed.

#include "TesselBackgrounder/CServerManager.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/prefs/MemoryDomain.h"
#include "tests/TesselBackgrounder/RelayPreferences.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/LoopbackClient.h"
#include "tests/fixtures/RunOn.h"

namespace {

using namespace std::chrono_literals;
using vnl::agent_tests::RelayKeyset;
using vnl::agent_tests::RelayPreferences;
using vnl::common::FourCharCode;
using vnl::test::eventually;
using vnl::test::LoopbackClient;
using Bytes = LoopbackClient::Bytes;

// These four-character codes serve as target IDs. The editor's keyset is matched by the
// application's signature, the workstation's by its bundle identifier.
constexpr std::uint32_t kEditor = FourCharCode("Edit");  // a keyset with a signature
constexpr std::uint32_t kDaw = FourCharCode("daw-");     // one matched by bundle identifier
// Builds an application identity. Without a signature argument it carries kNoSignature, so only
// its bundle identifier can match a keyset.
vnl::workspace::AppIdentity App(std::string bundleID,
                                std::uint32_t signature = vnl::workspace::kNoSignature) {
    vnl::workspace::AppIdentity application;
    application.bundleId = std::move(bundleID);
    application.signature = signature;
    return application;
}
// kOtherApp matches neither keyset, so putting it in front stops both relays.
const vnl::workspace::AppIdentity kEditorApp = App("com.example.editor", kEditor);
const vnl::workspace::AppIdentity kDawApp = App("org.example.daw");
const vnl::workspace::AppIdentity kOtherApp = App("org.example.other");

// Takes what it is handed, unless told to answer otherwise (a driver whose
// port is full, or one that is not there).
class RecordingBackend : public CServerBackend {
  public:
    using Delivery = CClientState::Delivery;

    // Every offer is counted, whatever the answer. Bytes are kept per target only when the answer
    // is Taken, so Later and Dropped leave the record unchanged.
    Delivery HandleDataFromServer(std::uint32_t targetID,
                                  std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        ++offers_;
        if (answer_ == Delivery::Taken)
            received_[targetID].insert(received_[targetID].end(), bytes.begin(), bytes.end());
        return answer_;
    }
    Bytes received(std::uint32_t targetID) {
        std::lock_guard lock(mutex_);
        return received_[targetID];
    }
    // Sets the answer for the offers that follow. The manager calls the backend from its loop
    // while the test thread changes this, hence the lock.
    void answer(Delivery delivery) {
        std::lock_guard lock(mutex_);
        answer_ = delivery;
    }
    std::size_t offers() {
        std::lock_guard lock(mutex_);
        return offers_;
    }

  private:
    std::mutex mutex_;
    std::map<std::uint32_t, Bytes> received_;
    Delivery answer_ = Delivery::Taken;
    std::size_t offers_ = 0;
};

// The manager lives on one executor, and every call into it goes through onLoop. The destructor
// destroys the manager there before the executor stops.
class CServerManagerTest : public ::testing::Test {
  protected:
    template <class Work>
    auto onLoop(Work work) {
        return vnl::test::runOn(executor_, std::move(work));
    }

    CServerManagerTest() { executor_.start(); }
    ~CServerManagerTest() override {
        onLoop([&] { manager_.reset(); });
        executor_.stop();
        executor_.join();
    }

    // Preferences are written before the manager is built, so it reads the keysets when it is
    // constructed on the loop.
    void start(const std::vector<RelayKeyset>& keysets) {
        preferences_.write(RelayPreferences(keysets));
        onLoop([&] {
            manager_ = std::make_unique<CServerManager>(
                CServerManager::Context{executor_, backend_, front_, &preferences_});
        });
    }
    // The editor's and the audio workstation's keysets, relayed on their own ports.
    void startBoth() {
        start({{.signature = "Edit",
                .targetID = "Edit",
                .bundleID = "com.example.editor",
                .port = editorPort_},
               {.signature = "????",
                .targetID = "daw-",
                .bundleID = "org.example.daw",
                .port = dawPort_}});
    }
    // front_ is assigned on the loop because the manager reads the front application through the
    // context there.
    void bringToFront(const vnl::workspace::AppIdentity& application) {
        onLoop([&] { front_ = application; });
    }
    // Returns the manager's verdict: true when the bytes were handed to that relay's client or
    // queued for it, false when the relay had nowhere to send them.
    bool fromDriver(std::uint32_t targetID, const Bytes& bytes) {
        return onLoop([&] { return manager_->SendToClientWithID(targetID, bytes); });
    }
    void moveServer(std::uint32_t targetID, std::int32_t port) {
        onLoop([&] { manager_->RemoteSetPortForServerID(targetID, port); });
    }
    bool hasClient(std::uint32_t targetID) {
        return onLoop([&] {
            const CSocketServer* server = manager_->GetServerWithID(targetID);
            return server != nullptr && server->HasClient();
        });
    }
    // nullopt means the manager has no server for the ID; an empty error code means the server is
    // listening.
    std::optional<std::error_code> serverError(std::uint32_t targetID) {
        return onLoop([&]() -> std::optional<std::error_code> {
            const CSocketServer* server = manager_->GetServerWithID(targetID);
            return server ? std::optional(server->Error()) : std::nullopt;
        });
    }
    // Assumes a server exists for the ID; the same holds for bundleOf.
    std::uint64_t droppedForTheUnit(std::uint32_t targetID) {
        return onLoop([&] { return manager_->GetServerWithID(targetID)->DroppedForTheUnit(); });
    }
    std::string bundleOf(std::uint32_t targetID) {
        return onLoop([&] { return manager_->GetServerWithID(targetID)->BundleID(); });
    }
    // Waits until the manager has taken the connection as the server's client, so bytes the driver
    // sends afterwards reach it.
    std::unique_ptr<LoopbackClient> connect(std::uint16_t port, std::uint32_t targetID,
                                            int receiveBuffer = 0) {
        auto client = std::make_unique<LoopbackClient>(port, receiveBuffer);
        EXPECT_TRUE(client->connected());
        EXPECT_TRUE(eventually([&] { return hasClient(targetID); }));
        return client;
    }

    // Free ports are picked when the fixture is built, before any manager opens them.
    const std::uint16_t editorPort_ = LoopbackClient::freePort();
    const std::uint16_t dawPort_ = LoopbackClient::freePort();
    vnl::runloop::Executor executor_;
    vnl::workspace::AppIdentity front_;
    vnl::prefs::MemoryDomain preferences_{"com.varnel.TesselQV"};
    RecordingBackend backend_;
    std::unique_ptr<CServerManager> manager_;
};

// Of the seven keysets only Edit and daw- listen. NoPt asks for no port and Off- is not relayed,
// so neither gets a server and nothing listens on Off-'s port. Port 70000 is above the largest TCP
// port and port 0 is refused too, both as invalid arguments. Twin asks for the editor's port,
// which is already taken.
TEST_F(CServerManagerTest, OpensAServerForEachStoredKeysetThatAsksForOne) {
    const std::uint16_t unused = LoopbackClient::freePort();
    start(
        {{.signature = "Edit", .targetID = "Edit", .port = editorPort_},
         {.signature = "NoPt", .targetID = "NoPt"},
         {.signature = "Off-", .targetID = "Off-", .relayed = false, .port = unused},
         {.signature = "????", .targetID = "daw-", .bundleID = "org.example.daw", .port = dawPort_},
         {.signature = "Big-", .targetID = "Big-", .port = 70000},
         {.signature = "Zero", .targetID = "Zero", .port = 0},
         {.signature = "Twin", .targetID = "Twin", .port = editorPort_}});
    EXPECT_EQ(serverError(kEditor), std::error_code());
    EXPECT_EQ(serverError(kDaw), std::error_code());
    EXPECT_EQ(bundleOf(kDaw), "org.example.daw");
    EXPECT_EQ(bundleOf(kEditor), "");  // a keyset with a signature is known by it
    EXPECT_EQ(serverError(FourCharCode("NoPt")), std::nullopt);
    EXPECT_EQ(serverError(FourCharCode("Off-")), std::nullopt);
    EXPECT_EQ(serverError(FourCharCode("Big-")), std::errc::invalid_argument);
    EXPECT_EQ(serverError(FourCharCode("Zero")), std::errc::invalid_argument);
    EXPECT_EQ(serverError(FourCharCode("Twin")), std::errc::address_in_use);
    EXPECT_FALSE(LoopbackClient(unused).connected());
}

TEST_F(CServerManagerTest, BytesPassBothWaysOnlyWhileTheKeysetsApplicationIsInFront) {
    startBoth();
    auto daw = connect(dawPort_, kDaw);
    auto editor = connect(editorPort_, kEditor);

    bringToFront(kDawApp);
    // The repeated three-byte group is passed over by the client's filter, so the backend receives
    // six of the nine bytes.
    ASSERT_TRUE(daw->send({0x90, 0x3C, 0x7F, 0xBF, 0x12, 0x05, 0xBF, 0x12, 0x05}));
    EXPECT_TRUE(eventually(
        [&] { return backend_.received(kDaw) == Bytes{0x90, 0x3C, 0x7F, 0xBF, 0x12, 0x05}; }));
    // Driver messages of every length reach the client, one byte included.
    EXPECT_TRUE(fromDriver(kDaw, {0xF8}));
    EXPECT_TRUE(fromDriver(kDaw, {0xC0, 0x05}));
    EXPECT_TRUE(fromDriver(kDaw, {0x80, 0x3C, 0x00}));
    // The driver's messages of one, two and three bytes arrive at the client as one six-byte
    // stream.
    EXPECT_EQ(daw->receive(6), (Bytes{0xF8, 0xC0, 0x05, 0x80, 0x3C, 0x00}));
    // The editor has a client but is not in front, and "None" has no server; both sends fail.
    EXPECT_FALSE(fromDriver(kEditor, {0xF8}));
    EXPECT_FALSE(fromDriver(FourCharCode("None"), {0xF8}));

    // With the editor in front, the workstation's client is cut off both ways while the editor's
    // bytes now pass.
    bringToFront(kEditorApp);
    ASSERT_TRUE(daw->send({0x90, 0x3E, 0x7F}));
    ASSERT_TRUE(editor->send({0xF1, 0x23}));
    EXPECT_TRUE(eventually([&] { return backend_.received(kEditor) == Bytes{0xF1, 0x23}; }));
    EXPECT_FALSE(fromDriver(kDaw, {0xF8}));
    EXPECT_TRUE(daw->receive(1, 200ms).empty());

    bringToFront(kOtherApp);
    ASSERT_TRUE(editor->send({0xF1, 0x24}));
    EXPECT_FALSE(fromDriver(kEditor, {0xF8}));
    EXPECT_TRUE(editor->receive(1, 200ms).empty());
    EXPECT_EQ(backend_.received(kEditor), (Bytes{0xF1, 0x23}));
    // The drop counts below work out as follows. The workstation's 6 is the three repeated bytes
    // its filter held back plus the three it sent while the editor was in front. The editor's 2 is
    // the two bytes it sent while neither application was in front.
    EXPECT_EQ(backend_.received(kDaw), (Bytes{0x90, 0x3C, 0x7F, 0xBF, 0x12, 0x05}));
    // What was passed over for that, and the repeated switch the filter
    // held back, is counted, byte for byte.
    EXPECT_TRUE(eventually(
        [&] { return droppedForTheUnit(kDaw) == 6 && droppedForTheUnit(kEditor) == 2; }));
}

TEST_F(CServerManagerTest, ANewConnectionReplacesTheOldOneAndStartsAFreshFilter) {
    startBoth();
    bringToFront(kEditorApp);
    auto first = connect(editorPort_, kEditor);
    ASSERT_TRUE(first->send({0xBF, 0x12, 0x05}));
    ASSERT_TRUE(eventually([&] { return backend_.received(kEditor).size() == 3; }));

    // The second connection replaces the first at once.
    LoopbackClient second(editorPort_);
    // The replaced client hears that it is over; what it still sends, an
    // unfinished message included, is counted and goes nowhere.
    EXPECT_TRUE(first->closedByPeer());
    ASSERT_TRUE(first->send({0xF1, 0x24, 0xBF, 0x12}));
    EXPECT_TRUE(eventually([&] { return droppedForTheUnit(kEditor) == 4; }));
    first.reset();
    // Once the first client has closed its end, the server lets go of the retired connection.
    EXPECT_TRUE(eventually([&] {
        return onLoop([&] { return !manager_->GetServerWithID(kEditor)->HasRetiredClient(); });
    }));
    // The same switch state again: a new client's filter has forgotten it.
    ASSERT_TRUE(second.send({0xBF, 0x12, 0x05}));
    // 3 + 3 = 6: the second client's filter passes the group the first one's filter had already
    // seen.
    EXPECT_TRUE(eventually([&] { return backend_.received(kEditor).size() == 6; }));
    EXPECT_TRUE(fromDriver(kEditor, {0xF8}));
    EXPECT_EQ(second.receive(1), Bytes{0xF8});
}

TEST_F(CServerManagerTest, AClientThatLeavesIsForgotten) {
    startBoth();
    bringToFront(kEditorApp);
    // The client connects and closes at once; the server forgets it, and the driver's bytes then
    // have nowhere to go.
    connect(editorPort_, kEditor).reset();
    EXPECT_TRUE(eventually([&] { return !hasClient(kEditor); }));
    EXPECT_FALSE(fromDriver(kEditor, {0xF8}));
}

TEST_F(CServerManagerTest, ASlowReaderGetsEverythingQueuedOnceItReads) {
    startBoth();
    bringToFront(kEditorApp);
    // The client does not read until the end, so the relay's queue fills.
    auto client = connect(editorPort_, kEditor, 4096);
    const Bytes chunk(64 * 1024, 0x01);
    Bytes expected;
    std::size_t mostPending = 0;
    bool refused = false;
    // The kernel takes a few megabytes before anything waits in the queue.
    for (int index = 0; index < 2000 && !refused; ++index) {
        Bytes bytes = chunk;
        // Each chunk's first byte carries its index modulo 256, so a lost or reordered chunk would
        // change the bytes received.
        bytes.front() = static_cast<std::uint8_t>(index);
        // Only chunks the manager accepted are expected at the client, and the first refusal ends
        // the loop. At most 2000 chunks of 64 KiB, about 125 MiB, are offered.
        if (fromDriver(kEditor, bytes))
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        else
            refused = true;
        mostPending =
            std::max(mostPending,
                     onLoop([&] { return manager_->GetServerWithID(kEditor)->PendingCount(); }));
    }
    EXPECT_TRUE(refused);  // the queue filled up
    // The queue peaks exactly at its limit. The one refused chunk, 65536 bytes, is what
    // DroppedForTheClient counts.
    EXPECT_EQ(mostPending, CClientState::kMaxPendingBuffers);
    EXPECT_EQ(onLoop([&] { return manager_->GetServerWithID(kEditor)->DroppedForTheClient(); }),
              chunk.size());
    // Once the client reads, every accepted chunk arrives in order and the queue empties.
    EXPECT_EQ(client->receive(expected.size(), 10s), expected);
    EXPECT_EQ(onLoop([&] { return manager_->GetServerWithID(kEditor)->PendingCount(); }), 0u);
    EXPECT_TRUE(fromDriver(kEditor, {0xF8}));
    EXPECT_EQ(client->receive(1), Bytes{0xF8});
}

// A driver that cannot take the client's data holds the client back: its
// runs wait, the connection is not read, the client's sending stalls, and
// once the driver has room everything goes, whole and in order.
TEST_F(CServerManagerTest, AClientWaitsWhileTheDriverCannotTakeItsData) {
    startBoth();
    bringToFront(kDawApp);
    constexpr int kSmallBuffer = 4096;
    // The fixture's connect is not used here, so the test waits for the server to take the client
    // itself.
    auto client = std::make_unique<LoopbackClient>(dawPort_, 0, kSmallBuffer);
    ASSERT_TRUE(eventually([&] { return hasClient(kDaw); }));
    // From here the backend answers Later, so the relay keeps what it has read instead of counting
    // it as dropped.
    backend_.answer(CClientState::Delivery::Later);
    // Timecode digits, each different, so the filter passes every one; far
    // more than the sockets between the client and the relay hold.
    Bytes burst;
    // 40000 messages of 13 bytes, 520000 bytes in all. The two varying bytes are the index's upper
    // and lower seven bits, so consecutive messages always differ.
    for (std::size_t i = 0; i < 40000; ++i) {
        const Bytes message{0xF0,
                            0x7D,
                            0x25,
                            0x49,
                            static_cast<std::uint8_t>(i >> 7 & 0x7F),
                            static_cast<std::uint8_t>(i & 0x7F),
                            1,
                            2,
                            3,
                            4,
                            5,
                            6,
                            0xF7};
        burst.insert(burst.end(), message.begin(), message.end());
    }
    // sendSome reports how many bytes went out within 300 ms. Less than the whole burst shows the
    // client was held back, and meanwhile nothing reached the backend or was counted as dropped.
    const std::size_t taken = client->sendSome(burst, 300ms);
    ASSERT_LT(taken, burst.size()) << "nothing held the client back";
    EXPECT_TRUE(backend_.received(kDaw).empty());
    EXPECT_EQ(onLoop([&] { return manager_->GetServerWithID(kDaw)->DroppedForTheUnit(); }), 0u);

    // Back to Taken, OfferUnsent hands over what the relay was holding. The rest of the burst is
    // then sent, and the backend must end with the whole burst, byte for byte.
    backend_.answer(CClientState::Delivery::Taken);
    onLoop([&] { manager_->OfferUnsent(); });
    ASSERT_TRUE(client->send({burst.begin() + static_cast<long>(taken), burst.end()}));
    EXPECT_TRUE(eventually([&] { return backend_.received(kDaw).size() == burst.size(); },
                           ::vnl::test::kEventBound))
        << backend_.received(kDaw).size() << " of " << burst.size();
    EXPECT_EQ(backend_.received(kDaw), burst);
}

// Without a driver the client's data is lost: counted, and the client is not
// held back.
TEST_F(CServerManagerTest, WithoutADriverTheClientsDataIsCountedAsDropped) {
    startBoth();
    bringToFront(kDawApp);
    auto client = connect(dawPort_, kDaw);
    // Dropped stands for no driver: the six bytes are counted as dropped for the unit instead of
    // holding the client back.
    backend_.answer(CClientState::Delivery::Dropped);
    ASSERT_TRUE(client->send({0x90, 0x3C, 0x7F, 0x90, 0x3E, 0x7F}));
    EXPECT_TRUE(eventually([&] {
        return onLoop([&] { return manager_->GetServerWithID(kDaw)->DroppedForTheUnit(); }) == 6;
    }));
}

TEST_F(CServerManagerTest, TheDriverMovesAndClosesServers) {
    startBoth();
    bringToFront(kDawApp);
    auto old = connect(dawPort_, kDaw);
    const std::uint16_t moved = LoopbackClient::freePort();
    // Moving closes the old client and the old listener. The server on the new port still matches
    // the workstation by bundle identifier, as the driver's byte reaching the new client shows.
    moveServer(kDaw, moved);
    EXPECT_TRUE(old->closedByPeer());
    EXPECT_FALSE(LoopbackClient(dawPort_).connected());
    // The moved server still knows its application.
    auto client = connect(moved, kDaw);
    EXPECT_TRUE(fromDriver(kDaw, {0xF8}));
    EXPECT_EQ(client->receive(1), Bytes{0xF8});

    // kClosePort removes the server: its client is closed, the manager reports no server, and
    // nothing listens on the moved port.
    moveServer(kDaw, vnl::common::SServerPortSpec::kClosePort);
    EXPECT_TRUE(client->closedByPeer());
    EXPECT_EQ(serverError(kDaw), std::nullopt);
    EXPECT_FALSE(LoopbackClient(moved).connected());
}

// A driver that comes up has read the stored keysets afresh: the relays
// follow them again, and one that listens where its keyset asks keeps its
// client.
TEST_F(CServerManagerTest, WhenADriverComesUpTheRelaysFollowTheStoredKeysetsAgain) {
    startBoth();
    auto editor = connect(editorPort_, kEditor);
    auto daw = connect(dawPort_, kDaw);
    const std::uint16_t moved = LoopbackClient::freePort();
    const std::uint16_t added = LoopbackClient::freePort();
    const RelayKeyset editorKeyset{.signature = "Edit",
                                   .targetID = "Edit",
                                   .bundleID = "com.example.editor",
                                   .port = editorPort_};
    RelayKeyset dawKeyset{
        .signature = "????", .targetID = "daw-", .bundleID = "org.example.daw", .port = moved};
    preferences_.write(RelayPreferences(
        {editorKeyset, dawKeyset, {.signature = "New-", .targetID = "New-", .port = added}}));
    // OpenStoredRelays rereads the preferences. The editor's keyset is unchanged, so its relay and
    // client stay. The workstation's port changed, so its client is closed and its old port stops
    // listening. The new keyset gets a listener.
    onLoop([&] { manager_->OpenStoredRelays(); });
    EXPECT_TRUE(hasClient(kEditor)) << "the relay that stayed lost its client";
    EXPECT_FALSE(editor->closedByPeer(100ms));
    EXPECT_TRUE(daw->closedByPeer());
    EXPECT_FALSE(LoopbackClient(dawPort_).connected());
    connect(moved, kDaw);
    connect(added, FourCharCode("New-"));

    // The workstation's keyset is marked not relayed and New- is left out, which removes both
    // servers while the editor keeps its client.
    dawKeyset.relayed = false;
    preferences_.write(RelayPreferences({editorKeyset, dawKeyset}));
    onLoop([&] { manager_->OpenStoredRelays(); });
    EXPECT_EQ(serverError(kDaw), std::nullopt);
    EXPECT_EQ(serverError(FourCharCode("New-")), std::nullopt);
    EXPECT_TRUE(hasClient(kEditor));
}

TEST_F(CServerManagerTest, ANewServerTakesItsApplicationFromTheStoredKeysets) {
    start({{.signature = "????",
            .targetID = "daw-",
            .bundleID = "org.example.daw",
            .relayed = false}});
    // The stored keyset is not relayed, so no server exists until the driver sets a port. The new
    // server then takes its bundle identifier from the stored keyset.
    moveServer(kDaw, dawPort_);
    EXPECT_EQ(bundleOf(kDaw), "org.example.daw");
    // A keyset the store does not know is matched by its code alone.
    const std::uint32_t unknown = FourCharCode("Unkn");
    // For a code the store does not know, the server has no bundle identifier. A front application
    // whose signature equals the code is still matched, and it gets the driver's bytes.
    moveServer(unknown, editorPort_);
    EXPECT_EQ(bundleOf(unknown), "");
    bringToFront(App("org.example.unknown", unknown));
    auto client = connect(editorPort_, unknown);
    EXPECT_TRUE(fromDriver(unknown, {0xF8}));
    EXPECT_EQ(client->receive(1), Bytes{0xF8});
}

}  // namespace
