#include "TesselBackgrounder/CServerManager.h"

#include <algorithm>

#include "TesselBackgrounder/StoredKeyset.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/log/Log.h"

CServerManager::CServerManager(Context context) : context_(context) {
    if (context_.preferences == nullptr)
        return;
    for (const StoredKeyset& keyset : StoredKeyset::ReadAll(context_.preferences->dictionary())) {
        if (keyset.relayed && keyset.port)
            AddServer(keyset.targetID, keyset.bundleID, *keyset.port);
    }
}

CServerManager::~CServerManager() = default;

void CServerManager::AddServer(std::uint32_t targetID, std::string bundleID, std::int64_t port) {
    servers_.push_back(std::make_unique<CSocketServer>(
        CSocketServer::Context{
            context_.executor,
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
    if (front.signature == vnl::workspace::kNoSignature && !front.bundleId.empty())
        return !server.BundleID().empty() && server.BundleID() == front.bundleId;
    return front.signature == server.TargetID();
}

CClientState::Delivery CServerManager::HandleDataFromServer(const CSocketServer& server,
                                                            std::span<const std::uint8_t> bytes) {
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
    if (server == nullptr || !FrontMatches(*server))
        return false;
    return server->SendToClient(bytes);
}

void CServerManager::RemoteSetPortForServerID(std::uint32_t targetID, std::int32_t port) {
    const CSocketServer* old = GetServerWithID(targetID);
    std::string bundleID = old ? old->BundleID() : StoredBundleID(targetID);
    RemoveServerWithID(targetID);
    if (port == vnl::common::SServerPortSpec::kClosePort) {
        VNL_LOG_LIMITED(LOG_INFO, "relay '%s' closed",
                        vnl::plist::fourCCToString(targetID).c_str());
        return;
    }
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
