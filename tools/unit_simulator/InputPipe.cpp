#include "tools/unit_simulator/InputPipe.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tools/unit_simulator/OutputLine.h"

namespace vnl::tools {

namespace {

constexpr mode_t kPipeMode = 0600;
// The exit status of a program ended by a signal, as shells report it.
constexpr int kSignalExitBase = 128;

}  // namespace

InputPipe::InputPipe() {
    sigemptyset(&stopSignals_);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&stopSignals_, signal);
    }
    pthread_sigmask(SIG_BLOCK, &stopSignals_, nullptr);
}

InputPipe::~InputPipe() {
    if (!path_.empty()) {
        unlink(path_.c_str());
    }
}

bool InputPipe::open(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISFIFO(st.st_mode)) {
            printError(path + " exists and is not a named pipe");
            return false;
        }
        unlink(path.c_str());
    }
    if (mkfifo(path.c_str(), kPipeMode) != 0) {
        printError("cannot make the pipe " + path + ": " + std::strerror(errno));
        return false;
    }
    path_ = path;
    // Read and write: opening does not wait for a writer, and the last writer
    // going away is not the end of the input.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) {
        printError("cannot open the pipe " + path + ": " + std::strerror(errno));
        return false;
    }
    close(fd);
    return true;
}

void InputPipe::watchStopSignals() {
    std::thread([path = path_, signals = stopSignals_] {
        int signal = 0;
        sigwait(&signals, &signal);
        unlink(path.c_str());
        std::_Exit(kSignalExitBase + signal);
    }).detach();
}

}  // namespace vnl::tools
