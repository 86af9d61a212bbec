#pragma once
// The note that this user's agent is wanted once another copy of it stops.
//
// One agent runs per user, whichever copy holds the port: a copy installed
// elsewhere (a simulated suite's, say) keeps the login item's from starting.
// A launcher that finds such a copy running, or a copy of the agent that
// finds it holding the port and quits, leaves this mark in the user's state
// folder ($XDG_STATE_HOME/vnl/resume-agent), naming the agent that was kept
// from starting. Whoever stops the other copy (scripts/run --stop) reads it
// and starts the login item's launcher again.

#include <filesystem>

class ResumeAgentMark {
  public:
    // Empty when no home folder is known.
    static std::filesystem::path Path();
    // True when no process of this user other than this one runs `agent`:
    // the agent that holds the port is another copy.
    static bool AnotherCopyServes(const std::filesystem::path& agent);
    // Leaves the mark naming `agent`; false (logged) when it cannot.
    static bool Leave(const std::filesystem::path& agent);
};
