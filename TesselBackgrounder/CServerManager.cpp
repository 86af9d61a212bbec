/*
 * Keeps one CSocketServer per stored keyset that asks for a relay, opening them at construction
 * and matching them to the stored keysets again in OpenStoredRelays. RemoteSetPortForServerID
 * replaces a single server. Each server's client data comes back through HandleDataFromServer and
 * goes to the backend. Driver bytes reach a client only through SendToClientWithID. Both
 * directions pass only when FrontMatches finds the keyset's application in front. Servers are
 * found by target identifier with a linear scan of servers_.
 */
#include "TesselBackgrounder/CServerManager.h"

#include <algorithm>

#include "TesselBackgrounder/StoredKeyset.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/log/Log.h"

namespace {

// Only keysets marked relayed that also have a port; null preferences give an empty list and so no
// servers.
std::vector<StoredKeyset> RelayedKeysets(const vnl::prefs::Domain* preferences) {
    std::vector<StoredKeyset> relayed;
    if (preferences == nullptr)
        return relayed;
    // Moves each keyset out of the vector ReadAll returned, which lives until the loop ends.
    for (StoredKeyset& keyset : StoredKeyset::ReadAll(preferences->dictionary())) {
        if (keyset.relayed && keyset.port)
            relayed.push_back(std::move(keyset));
    }
    return relayed;
}

}  // namespace

CServerManager::CServerManager(Context context) : context_(context) {
    for (const StoredKeyset& keyset : RelayedKeysets(context_.preferences))
        AddServer(keyset.targetID, keyset.bundleID, *keyset.port);
}

void CServerManager::OpenStoredRelays() {
    if (context_.preferences == nullptr)
        return;
    const std::vector<StoredKeyset> wanted = RelayedKeysets(context_.preferences);
    // A server stays only while its keyset still asks for the same port and bundle identifier and
    // it listens, so a server whose port failed is opened again.
    auto stays = [&](const CSocketServer& server) {
        const auto keyset = std::find_if(wanted.begin(), wanted.end(), [&](const auto& k) {
            return k.targetID == server.TargetID();
        });
        return keyset != wanted.end() && *keyset->port == server.Port() &&
               keyset->bundleID == server.BundleID() && !server.Error();
    };
    // Those that go first, so that a port one of them held is free for another.
    const std::size_t before = servers_.size();
    std::erase_if(servers_, [&](const auto& server) { return !stays(*server); });
    const std::size_t kept = servers_.size();
    // Only keysets left without a server are opened, so a server that stayed keeps its client.
    for (const StoredKeyset& keyset : wanted) {
        if (GetServerWithID(keyset.targetID) == nullptr)
            AddServer(keyset.targetID, keyset.bundleID, *keyset.port);
    }
    // Logs only on change. Example: 3 servers before, 2 stay, 4 after gives 2 kept, 1 closed, 2
    // opened.
    if (kept != before || servers_.size() != kept)
        vnl::log::info("relays as the stored keysets ask: %zu kept, %zu closed, %zu opened", kept,
                       before - kept, servers_.size() - kept);
}

CServerManager::~CServerManager() = default;

void CServerManager::AddServer(std::uint32_t targetID, std::string bundleID, std::int64_t port) {
    // The executor also serves as the server's timers. The callback captures this; servers_ owns
    // each server and dies with the manager.
    servers_.push_back(std::make_unique<CSocketServer>(
        CSocketServer::Context{
            context_.executor, context_.executor,
            [this](const CSocketServer& server, std::span<const std::uint8_t> bytes) {
                return HandleDataFromServer(server, bytes);
            }},
        targetID, std::move(bundleID), port));
}

CSocketServer* CServerManager::GetServerWithID(std::uint32_t targetID) const {
    for (const auto& server : servers_) {
        if (server->TargetID() == targetID)
            return server.get();
    }
    return nullptr;
}

void CServerManager::RemoveServerWithID(std::uint32_t targetID) {
    auto found = std::find_if(servers_.begin(), servers_.end(), [targetID](const auto& server) {
        return server->TargetID() == targetID;
    });
    if (found != servers_.end())
        servers_.erase(found);
}

bool CServerManager::FrontMatches(const CSocketServer& server) const {
    const vnl::workspace::AppIdentity& front = context_.front;
    // A front application with no signature but a bundle identifier matches only a server with
    // that same non-empty bundle identifier. Otherwise the signature is compared with the target
    // identifier.
    if (front.signature == vnl::workspace::kNoSignature && !front.bundleId.empty())
        return !server.BundleID().empty() && server.BundleID() == front.bundleId;
    return front.signature == server.TargetID();
}

CClientState::Delivery CServerManager::HandleDataFromServer(const CSocketServer& server,
                                                            std::span<const std::uint8_t> bytes) {
    // Refused before the backend sees anything; the server counts these bytes as lost.
    if (!FrontMatches(server))
        return CClientState::Delivery::NotInFront;
    return context_.backend.HandleDataFromServer(server.TargetID(), bytes);
}

void CServerManager::OfferUnsent() {
    for (const auto& server : servers_)
        server->OfferUnsent();
}

bool CServerManager::SendToClientWithID(std::uint32_t targetID,
                                        std::span<const std::uint8_t> bytes) {
    CSocketServer* server = GetServerWithID(targetID);
    // No server or not in front: nothing is queued and nothing is counted here.
    if (server == nullptr || !FrontMatches(*server))
        return false;
    return server->SendToClient(bytes);
}

void CServerManager::RemoteSetPortForServerID(std::uint32_t targetID, std::int32_t port) {
    const CSocketServer* old = GetServerWithID(targetID);
    // Read before the removal below destroys the old server; with no server, the stored keysets
    // supply it.
    std::string bundleID = old ? old->BundleID() : StoredBundleID(targetID);
    RemoveServerWithID(targetID);
    // The old server is gone in both cases; closing ends here without a new one.
    if (port == vnl::common::SServerPortSpec::kClosePort) {
        VNL_LOG_LIMITED(LOG_INFO, "relay '%s' closed",
                        vnl::plist::fourCCToString(targetID).c_str());
        return;
    }
    // A port outside 1-65535 still makes a server; it records the error and keeps the keyset's
    // identity.
    AddServer(targetID, std::move(bundleID), port);
}

std::string CServerManager::StoredBundleID(std::uint32_t targetID) const {
    if (context_.preferences == nullptr)
        return {};
    for (const StoredKeyset& keyset : StoredKeyset::ReadAll(context_.preferences->dictionary())) {
        if (keyset.targetID == targetID)
            return keyset.bundleID;
    }
    return {};
}
