/*
 * Runs a restart as a small state machine on the main thread. begin runs the blocking quit on a
 * std::async thread and starts the 100 ms timer. check polls that future, then either leaves the
 * server stopped, or starts a new one and sets answerDeadline_. From then on each tick goes to
 * awaitAnswer until a server answers, the started process ends or kAnswerWait passes. Every path
 * ends in finish.
 */
#include "app/shell/install/MidiServerRestart.h"

#include <fstream>

#include "app/shell/install/SupportApplications.h"
#include "platform/log/Log.h"
#include "platform/midi/ServerControl.h"
#include "platform/workspace/ProcessLauncher.h"

namespace vnl::shell {

namespace {

namespace fs = std::filesystem;

constexpr char kLogFile[] = "midi-server.log";
constexpr char kPidFile[] = "midi-server.pid";

}  // namespace

MidiServerRestart::MidiServerRestart(InstallLocations locations, QObject* parent)
    : QObject(parent), locations_(std::move(locations)) {
    // The timer is only set up here; begin starts it.
    poll_.setInterval(kPollInterval);
    connect(&poll_, &QTimer::timeout, this, [this] { check(); });
}

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

MidiServerRestart::~MidiServerRestart() {
    // The timer stops first so check cannot run during destruction. The wait then lets the quit
    // thread end before the members go.
    poll_.stop();
    if (quitting_.valid()) {
        quitting_.wait();
    }
}

// The installed copy, which the agent would start too; else the one the
// application carries.
std::optional<fs::path> MidiServerRestart::serverProgram() const {
    // Order: installed copy, then carried copy, then whatever ServerControl finds.
    for (const fs::path& own : {locations_.installedMidiServer(), locations_.carriedMidiServer()}) {
        if (workspace::ProcessLauncher::isRunnable(own)) {
            return own;
        }
    }
    if (auto found = midi::ServerControl::findProgram()) {
        return fs::path(*found);
    }
    return std::nullopt;
}

void MidiServerRestart::begin(std::chrono::milliseconds limit, Done done, AfterQuit after) {
    done_ = std::move(done);
    after_ = after;
    if (!midi::ServerControl::running()) {
        // Queued, so done runs after begin has returned even when there is nothing to do.
        QMetaObject::invokeMethod(
            this, [this] { finish(Outcome::NotRunning); }, Qt::QueuedConnection);
        return;
    }
    log::info(after == AfterQuit::StartAgain
                  ? "asking the MIDI server to quit, so that it loads the installed driver"
                  : "asking the MIDI server to quit, so that it lets go of the removed driver");
    quitting_ =
        std::async(std::launch::async, [limit] { return midi::ServerControl::quit(limit); });
    poll_.start();
}

void MidiServerRestart::check() {
    // Once a server has been started, ticks belong to awaitAnswer.
    if (answerDeadline_) {
        awaitAnswer();
        return;
    }
    // A zero wait only polls; the timer keeps ticking until the future is ready.
    if (quitting_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return;
    }
    poll_.stop();
    // get consumes the future, so valid() is false afterwards and the destructor does not wait.
    if (quitting_.get() != midi::Status::Ok) {
        log::error("the MIDI server did not quit in time");
        finish(Outcome::StillRunning);
        return;
    }
    if (after_ == AfterQuit::LeaveStopped) {
        log::info("the MIDI server quit; the next MIDI client starts it again");
        finish(Outcome::Stopped);
        return;
    }
    const Outcome started = startServer();
    if (started != Outcome::Restarted) {
        finish(started);
        return;
    }
    // Example: a server started at time t has until t + 10 s, looked at every 100 ms.
    answerDeadline_ = Clock::now() + kAnswerWait;
    poll_.start();
}

// Any server that answers will do: a MIDI client may have started the same
// installed copy in the meantime, and ours then gave way to it.
void MidiServerRestart::awaitAnswer() {
    const fs::path output = locations_.logFolder / kLogFile;
    // Stays NotStarted for the two failure branches below.
    Outcome outcome = Outcome::NotStarted;
    if (midi::ServerControl::running()) {
        log::info("the MIDI server answers again");
        outcome = Outcome::Restarted;
    } else if (!SupportApplications::alive(started_)) {
        log::error("the MIDI server (process %d) ended before it answered; see %s", started_,
                   output.c_str());
    } else if (Clock::now() >= *answerDeadline_) {
        log::error("the MIDI server (process %d) did not answer within %lld s; see %s", started_,
                   static_cast<long long>(
                       std::chrono::duration_cast<std::chrono::seconds>(kAnswerWait).count()),
                   output.c_str());
    } else {
        // Still waiting: the timer stays on and the next tick looks again.
        return;
    }
    poll_.stop();
    answerDeadline_.reset();
    finish(outcome);
}

MidiServerRestart::Outcome MidiServerRestart::startServer() {
    const auto program = serverProgram();
    if (!program) {
        log::error("no %s to start again", InstallLocations::kMidiServerProgram);
        return Outcome::NotStarted;
    }
    std::error_code error;
    // Its error is not acted on; a launch that then fails is reported below.
    fs::create_directories(locations_.logFolder, error);
    const auto launched =
        workspace::ProcessLauncher::launchDetached(*program, locations_.logFolder / kLogFile);
    if (launched.error) {
        log::error("cannot start %s: %s", program->c_str(), launched.error.message().c_str());
        return Outcome::NotStarted;
    }
    // The pid file is overwritten on each start; the write itself is not checked.
    std::ofstream(locations_.logFolder / kPidFile, std::ios::trunc) << launched.pid << '\n';
    started_ = launched.pid;
    log::info("started the MIDI server %s (process %d), log %s", program->c_str(), launched.pid,
              (locations_.logFolder / kLogFile).c_str());
    return Outcome::Restarted;
}

void MidiServerRestart::finish(Outcome outcome) {
    // exchange clears done_ before the call, so a second finish, even one from inside done, does
    // nothing.
    if (Done done = std::exchange(done_, nullptr)) {
        done(outcome);
    }
}

}  // namespace vnl::shell
