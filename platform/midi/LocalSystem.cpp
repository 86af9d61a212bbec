/*
 * Forwards driver hosts and attachments to one shared router and builds every client on that
 * router; the client name is ignored.
 */
#include "platform/midi/LocalSystem.h"

#include "platform/midi/LocalClient.h"
#include "platform/midi/LocalRouter.h"

namespace vnl::midi {

LocalSystem::LocalSystem(runloop::Executor& ioExecutor)
    : router_(std::make_shared<LocalRouter>(ioExecutor)) {}

LocalSystem::~LocalSystem() = default;

DriverHost& LocalSystem::addDriver(std::string_view driverName) {
    return router_->addDriver(driverName);
}

void LocalSystem::setDriver(std::string_view driverName, Driver* driver) {
    router_->setDriver(driverName, driver);
}

std::unique_ptr<Client> LocalSystem::openClient(std::string_view, runloop::Executor& executor) {
    // Each client shares ownership of the router.
    return std::make_unique<LocalClient>(router_, executor);
}

}  // namespace vnl::midi
