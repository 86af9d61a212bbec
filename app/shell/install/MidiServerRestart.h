#pragma once
// Restarts the MIDI server without holding up the window: the running server
// is asked to quit on a helper thread, the main thread looks every 0.1 s
// whether it has, and once it has, the server is started again as the
// suite's scripts run it (in its own session, its output in
// "midi-server.log" and its process id in "midi-server.pid" of the log
// folder), so it loads the drivers installed now. The restart is done only
// once a server answers again: a MIDI client that starts right after it
// finds the new server instead of starting another. After a removal it is
// only stopped: the next MIDI client starts it, without the removed driver.

#include <sys/types.h>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include "app/shell/install/InstallLocations.h"
#include "platform/midi/Types.h"

namespace vnl::shell {

class MidiServerRestart : public QObject {
  public:
    static constexpr std::chrono::milliseconds kPollInterval{100};
    // How long a started server has to answer before the restart failed.
    static constexpr std::chrono::milliseconds kAnswerWait{10000};

    enum class Outcome {
        NotRunning,    // no server ran; nothing to restart
        Restarted,     // the server quit and a new one answers
        StillRunning,  // the server did not quit in time
        NotStarted,    // the server quit, but no new one answers
        Stopped,       // the server quit and was left stopped, as asked
    };
    enum class AfterQuit { StartAgain, LeaveStopped };
    using Done = std::function<void(Outcome)>;

    explicit MidiServerRestart(InstallLocations locations, QObject* parent = nullptr);
    ~MidiServerRestart() override;

    // `done` runs once, on the main thread, after `begin` has returned.
    void begin(std::chrono::milliseconds limit, Done done, AfterQuit after = AfterQuit::StartAgain);
    bool waiting() const { return poll_.isActive(); }

    // The program a restart starts: the application's own copy, else the one
    // the MIDI clients would start.
    std::optional<std::filesystem::path> serverProgram() const;

  private:
    void check();
    void awaitAnswer();
    Outcome startServer();
    void finish(Outcome outcome);

    InstallLocations locations_;
    QTimer poll_;
    std::future<midi::Status> quitting_;
    Done done_;
    AfterQuit after_ = AfterQuit::StartAgain;
    // Set while the started server has yet to answer.
    std::optional<std::chrono::steady_clock::time_point> answerDeadline_;
    pid_t started_ = 0;
};

}  // namespace vnl::shell
