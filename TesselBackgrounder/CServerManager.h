#pragma once
// The agent's local TCP relays, one per keyset that asks for one, opened
// from the stored keysets when the agent starts and again when a driver comes
// up, and in between moved or closed by the driver ('VStP').
//
// Bytes pass only while the keyset's application is in front, in both
// directions: a front application without a signature is recognised by its
// bundle identifier, any other by its signature, which is then the keyset's
// target identifier. Everything runs on the agent's executor.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "TesselBackgrounder/CServerBackend.h"
#include "TesselBackgrounder/CSocketServer.h"
#include "platform/prefs/Domain.h"
#include "platform/runloop/Executor.h"
#include "platform/workspace/AppIdentity.h"

class CServerManager {
  public:
    struct Context {
        vnl::runloop::Executor& executor;
        CServerBackend& backend;
        const vnl::workspace::AppIdentity& front;  // kept current by the owner
        const vnl::prefs::Domain* preferences;     // nullptr: no stored keysets
    };

    // Opens a server for every stored keyset that asks for a relay.
    explicit CServerManager(Context context);
    ~CServerManager();
    CServerManager(const CServerManager&) = delete;
    CServerManager& operator=(const CServerManager&) = delete;

    // The driver's bytes for the keyset with that target identifier ('VDat');
    // true when they were queued for its client.
    bool SendToClientWithID(std::uint32_t targetID, std::span<const std::uint8_t> bytes);
    // Filtered bytes from a server's client, on to the driver.
    CClientState::Delivery HandleDataFromServer(const CSocketServer& server,
                                                std::span<const std::uint8_t> bytes);
    // The driver takes relay data again: every client's waiting runs go.
    void OfferUnsent();
    // 'VStP': moves the keyset's server to the port, or closes it (kClosePort).
    void RemoteSetPortForServerID(std::uint32_t targetID, std::int32_t port);
    // The relays the stored keysets ask for, as at the agent's start: a driver
    // that comes up has read them afresh. A relay that listens where its
    // keyset asks, for the same application, stays with its client; the
    // others are opened, moved or closed.
    void OpenStoredRelays();

    CSocketServer* GetServerWithID(std::uint32_t targetID) const;
    void RemoveServerWithID(std::uint32_t targetID);

  private:
    void AddServer(std::uint32_t targetID, std::string bundleID, std::int64_t port);
    bool FrontMatches(const CSocketServer& server) const;
    // For a keyset the agent has no server for yet: its bundle identifier
    // from the stored keysets as they are now.
    std::string StoredBundleID(std::uint32_t targetID) const;

    Context context_;
    std::vector<std::unique_ptr<CSocketServer>> servers_;
};
