#pragma once
// midi-server: the per-user MIDI server. It claims the port kServerPortName
// (so a second server refuses to start), restores the stored MIDI setup, loads
// the driver plug-ins of the drivers folder and starts each driver on the
// driver I/O executor, serves clients, bridges public entities to JACK, and on
// a quit request or SIGTERM/SIGINT stops every driver, stores the setup and
// returns.
//
// Threads: the calling thread runs the server's executor (clients, JACK
// bridge, stored setup); the driver I/O executor has a thread of its own and
// carries every call into a driver. MIDI crosses between them through bounded
// hand-offs, never a task per message: what drivers receive goes through
// ReceivedHandoff, taken a batch per wake-up; what goes to a driver is held
// to kMaxBytesToDrivers waiting on the driver I/O executor. Requests thus
// wait at most one batch, whatever the MIDI rate.

#include <atomic>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/log/DropReport.h"
#include "platform/log/Log.h"
#include "platform/midi/MidiSetup.h"
#include "platform/midi/SetupHost.h"
#include "platform/midi/server/ClientRegistry.h"
#include "platform/midi/server/DriverPlugin.h"
#include "platform/midi/server/JackBridge.h"
#include "platform/midi/server/ReceivedHandoff.h"
#include "platform/midi/server/SetupStore.h"
#include "platform/ports/LocalPort.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/SignalWatch.h"
#include "platform/runloop/SteadyClock.h"

namespace vnl::midi {

class MidiServer {
  public:
    // MIDI bytes sent to the drivers that their I/O executor has not taken
    // yet; beyond this a send is refused (Status::Failed, logged).
    static constexpr std::size_t kMaxBytesToDrivers = 256 * 1024;
    // Chunks of received MIDI delivered per wake-up of the server's loop.
    static constexpr std::size_t kChunksPerWake = 32;

    MidiServer();
    ~MidiServer();
    MidiServer(const MidiServer&) = delete;
    MidiServer& operator=(const MidiServer&) = delete;

    // Serves until asked to quit. 0 after a clean quit, 1 when another server
    // runs or the server cannot start.
    int run();

  private:
    struct LoadedDriver {
        std::unique_ptr<SetupHost> host;
        std::unique_ptr<Driver> driver;  // touched only on the driver I/O executor
    };

    bool watchSignals();
    bool claimPort();
    void startDrivers();
    void stopDrivers();
    void shutdown();
    void quitSoon();
    // Runs the task on the driver I/O executor and waits for it.
    void onDriverExecutor(const std::function<void()>& task);

    std::optional<ports::Bytes> handle(std::uint32_t code, std::span<const std::uint8_t> payload);
    std::optional<ports::Bytes> hello(std::span<const std::uint8_t> payload);
    std::optional<ports::Bytes> connect(std::span<const std::uint8_t> payload, bool on);
    std::optional<ports::Bytes> send(std::span<const std::uint8_t> payload);
    std::optional<ports::Bytes> malformed(std::uint32_t code, std::size_t size);

    Status routeToDriver(EndpointRef destination, PacketList packets);
    void setupChanged(const Notification& notification);
    void driverReceived(EndpointRef source, const PacketList& packets);
    // One wake-up's share of the hand-off, to the clients and JACK.
    void deliverReceived();
    void scheduleSave();
    void save();

    // Declared in this order so that the plug-ins are unloaded last, after
    // every driver and executor that may still hold their code.
    std::vector<DriverPlugin> plugins_;
    MidiSetup setup_;
    SetupStore store_;
    runloop::Executor executor_;
    runloop::Executor driverExecutor_;
    std::map<std::string, LoadedDriver> drivers_;
    runloop::SteadyClock clock_;
    ClientRegistry clients_{executor_, clock_};
    ReceivedHandoff received_;
    log::DropReport receivedDrops_{LOG_INFO, "midi-server", "MIDI packet(s) from drivers"};
    std::atomic<std::size_t> bytesToDrivers_{0};
    std::uint64_t refusedToDrivers_ = 0;
    std::unique_ptr<JackBridge> bridge_;
    std::unique_ptr<ports::LocalPort> port_;
    std::unique_ptr<runloop::SignalWatch> signalWatch_;
    runloop::Timer saveTimer_;
    runloop::Timer sweepTimer_;
};

}  // namespace vnl::midi
