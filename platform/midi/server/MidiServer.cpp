/*
 * Runs the per-user MIDI server from start to quit. run opens signals and the port, restores the
 * setup, starts the drivers and the JACK bridge, then serves the main executor until it stops and
 * tears everything down. Client messages are decoded by code in handle. Sends go through
 * routeToDriver, which charges bytes against kMaxBytesToDrivers before posting to the driver
 * executor. Driver input passes through received_ and goes out to clients and the bridge in
 * batches. Setup notifications are moved onto the main loop, where they reach clients, resync the
 * bridge and start a save delayed by 200 ms.
 */
#include "platform/midi/server/MidiServer.h"

#include <unistd.h>

#include <future>

#include "platform/log/Log.h"
#include "platform/midi/Protocol.h"
#include "platform/midi/ServerControl.h"
#include "platform/midi/server/PluginLoader.h"
#include "platform/midi/server/ServerPaths.h"
#include "platform/plist/Value.h"

namespace vnl::midi {
namespace {

using namespace std::chrono_literals;

constexpr auto kSaveDelay = 200ms;
constexpr auto kSweepInterval = 5s;

// Only name, private and entities count among property changes. Every other notification kind
// counts too, so the bridge resyncs for those.
bool changesStructure(const Notification& n) {
    return n.kind != Notification::Kind::PropertyChanged || n.property == "entities" ||
           n.property == kPropertyName || n.property == kPropertyPrivate;
}

}  // namespace

MidiServer::MidiServer() : store_(ServerPaths::setupFile()) {}

MidiServer::~MidiServer() = default;

int MidiServer::run() {
    if (!watchSignals() || !claimPort())
        return 1;
    // Restored before the listener is set, so the restore triggers no pushes, saves or bridge
    // syncs.
    setup_.restore(store_.load());
    setup_.setListener([this](const Notification& n) { setupChanged(n); });
    driverExecutor_.start();
    plugins_ = PluginLoader::loadFolder(ServerPaths::driversFolder());
    startDrivers();
    // MIDI that the bridge hands on goes through routeToDriver, under the same byte limit as
    // client sends.
    bridge_ = std::make_unique<JackBridge>(executor_, setup_,
                                           [this](EndpointRef destination, PacketList packets) {
                                               routeToDriver(destination, std::move(packets));
                                           });
    bridge_->sync();
    sweepTimer_ = executor_.startRepeating(kSweepInterval, [this] { clients_.sweep(); });
    log::info("midi-server: serving with %zu driver(s)", drivers_.size());
    // Blocks until executor_ is stopped, by a signal or by a quit request.
    executor_.run();
    shutdown();
    return 0;
}

bool MidiServer::watchSignals() {
    // With SIGPIPE ignored, writing to a closed peer returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    signalWatch_ = runloop::SignalWatch::create(executor_, {SIGTERM, SIGINT}, [this](int signal) {
        log::info("midi-server: signal %d, quitting", signal);
        executor_.stop();
    });
    return signalWatch_ != nullptr;
}

bool MidiServer::claimPort() {
    auto created =
        ports::LocalPort::create(kServerPortName, executor_,
                                 [this](std::uint32_t code, std::span<const std::uint8_t> payload) {
                                     return handle(code, payload);
                                 });
    if (created.status == ports::Status::InUse) {
        log::error("midi-server: another MIDI server is running for this user; not starting");
        return false;
    }
    if (created.status != ports::Status::Ok) {
        log::error("midi-server: cannot open the port %s (%s)", kServerPortName,
                   ports::toString(created.status));
        return false;
    }
    port_ = std::move(created.port);
    return true;
}

void MidiServer::onDriverExecutor(const std::function<void()>& task) {
    std::promise<void> done;
    // task and done are captured by reference. The wait below keeps both alive until the task has
    // run.
    driverExecutor_.post([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void MidiServer::startDrivers() {
    for (const auto& plugin : plugins_) {
        auto host =
            std::make_unique<SetupHost>(setup_, plugin.name(), driverExecutor_,
                                        [this](EndpointRef source, const PacketList& packets) {
                                            driverReceived(source, packets);
                                        });
        std::unique_ptr<Driver> driver;
        // Each driver is created and started on the driver thread, where every later call into it
        // also runs. The loop waits for each driver before the next.
        onDriverExecutor([&] {
            driver = plugin.create(*host);
            if (!driver)
                return;
            int result = driver->start(host->driverDevices());
            log::info("midi-server: started the driver %s (%d)", plugin.name().c_str(), result);
        });
        // A plug-in whose create returns null is left out, and its host is freed at the end of the
        // iteration.
        if (driver)
            drivers_.emplace(plugin.name(), LoadedDriver{std::move(host), std::move(driver)});
    }
}

void MidiServer::stopDrivers() {
    onDriverExecutor([this] {
        for (auto& [name, loaded] : drivers_) {
            int result = loaded.driver->stop();
            log::info("midi-server: stopped the driver %s (%d)", name.c_str(), result);
            // The driver is destroyed on its own thread. Sends still queued then see a null driver
            // and skip it.
            loaded.driver.reset();
        }
    });
}

void MidiServer::shutdown() {
    // Timers go first, so no sweep or save fires during teardown. The bridge goes before the
    // drivers it routes into. The drivers are stopped and their executor joined before the
    // listener is cleared, so the final save stores the setup as they left it.
    sweepTimer_.cancel();
    saveTimer_.cancel();
    bridge_.reset();
    stopDrivers();
    driverExecutor_.stop();
    driverExecutor_.join();
    setup_.setListener({});
    save();
    signalWatch_.reset();
    // Last: the port's disappearance tells ServerControl::quit that we are done.
    port_.reset();
    log::info("midi-server: quit");
}

void MidiServer::quitSoon() {
    // Posted, so that the quit request's reply leaves first.
    executor_.post([this] { executor_.stop(); });
}

std::optional<ports::Bytes> MidiServer::malformed(std::uint32_t code, std::size_t size) {
    VNL_LOG_LIMITED(LOG_ERR, "midi-server: dropped a malformed '%s' message (%zu bytes)",
                    plist::fourCCToString(code).c_str(), size);
    return std::nullopt;
}

std::optional<ports::Bytes> MidiServer::handle(std::uint32_t code,
                                               std::span<const std::uint8_t> payload) {
    ByteReader in(payload);
    switch (code) {
        case protocol::kHello:
            return hello(payload);
        case protocol::kDevices: {
            // The kDevices payload is one u32, read and ignored, and must be the whole payload.
            in.u32();
            if (!in.done())
                return malformed(code, payload.size());
            ByteWriter out;
            protocol::writeDevices(out, setup_.snapshot());
            return std::move(out).data();
        }
        case protocol::kConnect:
            return connect(payload, true);
        case protocol::kDisconnect:
            return connect(payload, false);
        case protocol::kSend:
            return send(payload);
        case protocol::kQuit:
            if (!payload.empty())
                return malformed(code, payload.size());
            log::info("midi-server: asked to quit");
            quitSoon();
            return ports::Bytes{};
        case protocol::kGoodbye: {
            std::uint32_t id = in.u32();
            if (!in.done())
                return malformed(code, payload.size());
            clients_.remove(id);
            // Goodbye gets no reply.
            return std::nullopt;
        }
        default:
            VNL_LOG_LIMITED(LOG_ERR, "midi-server: dropped a message with the unknown code '%s'",
                            plist::fourCCToString(code).c_str());
            return std::nullopt;
    }
}

std::optional<ports::Bytes> MidiServer::hello(std::span<const std::uint8_t> payload) {
    ByteReader in(payload);
    std::string portName = in.text();
    std::string clientName = in.text();
    if (!in.done())
        return malformed(protocol::kHello, payload.size());
    auto lookup = ports::RemotePort::lookup(portName);
    if (lookup.status != ports::Status::Ok) {
        VNL_LOG_LIMITED(LOG_ERR,
                        "midi-server: cannot reach the port \"%s\" of the new client \"%s\" (%s)",
                        portName.c_str(), clientName.c_str(), ports::toString(lookup.status));
        return std::nullopt;
    }
    std::uint32_t id = clients_.add(clientName, std::move(lookup.port));
    // add returns 0 once kMaxClients are registered.
    if (id == 0) {
        VNL_LOG_LIMITED(LOG_ERR, "midi-server: refused the client \"%s\": %zu clients are served",
                        clientName.c_str(), ClientRegistry::kMaxClients);
        return std::nullopt;
    }
    // The reply is the new client's id as a u32.
    return ByteWriter().u32(id).data();
}

std::optional<ports::Bytes> MidiServer::connect(std::span<const std::uint8_t> payload, bool on) {
    ByteReader in(payload);
    std::uint32_t id = in.u32();
    EndpointRef source = in.u32();
    if (!in.done())
        return malformed(on ? protocol::kConnect : protocol::kDisconnect, payload.size());
    if (!clients_.contains(id))
        return protocol::statusReply(Status::NotFound);
    // A disconnect checks only the client, so dropping an unknown source still answers Ok.
    if (!on) {
        clients_.disconnect(id, source);
        return protocol::statusReply(Status::Ok);
    }
    auto endpoint = setup_.endpoint(source);
    // Connecting needs a source endpoint that is currently in the setup.
    if (!endpoint || !endpoint->inSetup)
        return protocol::statusReply(Status::NotFound);
    if (endpoint->kind != ObjectKind::Source)
        return protocol::statusReply(Status::WrongKind);
    clients_.connect(id, source);
    return protocol::statusReply(Status::Ok);
}

std::optional<ports::Bytes> MidiServer::send(std::span<const std::uint8_t> payload) {
    ByteReader in(payload);
    in.u32();  // the client; any client may send
    EndpointRef destination = in.u32();
    auto packets = protocol::readPackets(in);
    if (!packets || !in.done())
        return malformed(protocol::kSend, payload.size());
    // An empty packet list parses but is refused with InvalidArgument.
    if (packets->empty())
        return protocol::statusReply(Status::InvalidArgument);
    return protocol::statusReply(routeToDriver(destination, std::move(*packets)));
}

Status MidiServer::routeToDriver(EndpointRef destination, PacketList packets) {
    auto endpoint = setup_.endpoint(destination);
    if (!endpoint || !endpoint->inSetup)
        return Status::NotFound;
    if (endpoint->kind != ObjectKind::Destination)
        return Status::WrongKind;
    auto it = drivers_.find(endpoint->driver);
    if (it == drivers_.end())
        return Status::NotFound;
    const std::size_t bytes = packets.byteCount();
    // The driver thread subtracts from this count after each send. For example, with 256000 bytes
    // pending, a 7000-byte send makes 263000, which is over 262144, so it is refused and the count
    // stays unchanged.
    if (bytesToDrivers_.load() + bytes > kMaxBytesToDrivers) {
        ++refusedToDrivers_;
        VNL_LOG_LIMITED(LOG_INFO,
                        "midi-server: the driver %s is not taking MIDI as fast as it is sent; "
                        "%llu send(s) to it refused so far",
                        it->first.c_str(), static_cast<unsigned long long>(refusedToDrivers_));
        return Status::Failed;
    }
    bytesToDrivers_ += bytes;
    // The posted task keeps a pointer into drivers_, and std::map nodes do not move on insert. The
    // task tests driver, which stopDrivers resets on the same thread.
    LoadedDriver* loaded = &it->second;
    driverExecutor_.post([this, loaded, destination, bytes, packets = std::move(packets)] {
        if (loaded->driver)
            loaded->driver->send(packets, destination);
        // Subtracted even when the driver is gone, so the limit frees up either way.
        bytesToDrivers_ -= bytes;
    });
    return Status::Ok;
}

void MidiServer::setupChanged(const Notification& notification) {
    // The work is posted so that clients_, the bridge and the save timer are touched only on the
    // server's loop.
    executor_.post([this, notification] {
        clients_.pushNotification(notification);
        if (bridge_ && changesStructure(notification))
            bridge_->sync();
        // A change of the offline property alone starts no save.
        if (notification.property != kPropertyOffline)
            scheduleSave();
    });
}

void MidiServer::driverReceived(EndpointRef source, const PacketList& packets) {
    // A wake-up is posted only when put returns true, so many packets share one task.
    if (received_.put(source, packets))
        executor_.post([this] { deliverReceived(); });
}

void MidiServer::deliverReceived() {
    // At most kChunksPerWake chunks go out per call. For example, 80 waiting chunks take three
    // wake-ups: 32, 32 and 16.
    auto batch = received_.take(kChunksPerWake);
    for (const auto& [source, count] : batch.dropped) {
        receivedDrops_.add(
            count, "on source " + std::to_string(source) + ": the server fell behind its driver");
    }
    for (const auto& chunk : batch.chunks) {
        clients_.pushReceived(chunk.source, chunk.packets);
        if (bridge_)
            bridge_->received(chunk.source, chunk.packets);
    }
    // The rest after whatever else waits on the loop: requests come first.
    if (batch.more)
        executor_.post([this] { deliverReceived(); });
}

void MidiServer::scheduleSave() {
    // A pending save absorbs later changes, so a burst of changes within 200 ms gives one save.
    if (saveTimer_.active())
        return;
    saveTimer_ = executor_.startOneShot(kSaveDelay, [this] {
        // Cancelled before saving, so that a change made afterwards finds the timer inactive and
        // schedules another save.
        saveTimer_.cancel();
        save();
    });
}

void MidiServer::save() {
    store_.save(setup_.archive());
}

}  // namespace vnl::midi
