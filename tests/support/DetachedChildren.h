#pragma once
// Keeps the servers a test starts detached (midi-server from
// ServerControl::start or Client::open) from outliving the test. Such a server
// leaves the test's session and would be reparented to init; as a child
// subreaper the test process adopts it instead, so a test that gives up on a
// server still starting, or fails half-way, can still find it, and a runner
// that kills the test's process tree kills it too. stop() ends every adopted
// child: a polite SIGTERM, SIGKILL after the grace, and reaps it.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vnl::test_support {

class DetachedChildren {
  public:
    DetachedChildren() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~DetachedChildren() { stop(); }
    DetachedChildren(const DetachedChildren&) = delete;
    DetachedChildren& operator=(const DetachedChildren&) = delete;

    static void stop(std::chrono::milliseconds grace = std::chrono::seconds(5)) {
        const auto children = list();
        for (pid_t child : children) {
            kill(child, SIGTERM);
        }
        const auto deadline = std::chrono::steady_clock::now() + grace;
        for (pid_t child : children) {
            while (waitpid(child, nullptr, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    kill(child, SIGKILL);
                    waitpid(child, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    // Children of this process in a session other than its own: the ones that
    // detached themselves (children the test runs in its own session are its
    // own business).
    static std::vector<pid_t> list() {
        std::vector<pid_t> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            pid_t parent = 0;
            pid_t session = 0;
            if (readStat(entry.path() / "stat", parent, session) && parent == getpid() &&
                session != getsid(0)) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
            }
        }
        return found;
    }

  private:
    // /proc/PID/stat: "pid (comm) state ppid pgrp session ...", where comm may
    // hold spaces and parentheses: the fields start after the last ')'.
    static bool readStat(const std::filesystem::path& file, pid_t& parent, pid_t& session) {
        std::ifstream in(file);
        std::string line;
        if (!std::getline(in, line)) {
            return false;
        }
        const auto end = line.rfind(')');
        if (end == std::string::npos) {
            return false;
        }
        std::istringstream fields(line.substr(end + 1));
        char state = 0;
        pid_t group = 0;
        return static_cast<bool>(fields >> state >> parent >> group >> session);
    }
};

}  // namespace vnl::test_support
