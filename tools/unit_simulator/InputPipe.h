#pragma once
// The named pipe a background simulator reads its hex lines from. It exists
// exactly as long as the simulator runs: made at start, removed when the
// simulator is stopped by a signal, so that a writer never waits on a pipe
// nobody reads.

#include <csignal>
#include <string>

namespace vnl::tools {

class InputPipe {
  public:
    // Blocks the stop signals in the calling thread (and every thread it
    // starts later), so that only the watcher started by watchStopSignals()
    // receives them: call before any other thread exists.
    InputPipe();
    ~InputPipe();
    InputPipe(const InputPipe&) = delete;
    InputPipe& operator=(const InputPipe&) = delete;

    // Makes the pipe at path (replacing a pipe left by a simulator that was
    // killed outright) and makes it the standard input, held open for writing
    // too so that it never reaches its end. False, with the reason on standard
    // error, when the path is taken by something that is not a pipe.
    bool open(const std::string& path);

    // Removes the pipe and ends the program at the first stop signal.
    void watchStopSignals();

  private:
    std::string path_;
    sigset_t stopSignals_{};
};

}  // namespace vnl::tools
