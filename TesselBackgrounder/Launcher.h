#pragma once
// The login item's one job: start the background agent unless it already
// runs for this user, log the outcome in one line, and go.
//
// Only our own agent is started, by exact path: the TesselBackground beside
// the launcher (the support folder of an installed suite, or a build tree),
// else the one in the support folder $XDG_DATA_HOME/Varnel/. It runs
// detached, in a session of its own, and outlives the launcher.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class Launcher {
  public:
    static constexpr char kAgentProgram[] = "TesselBackground";
    static constexpr char kSupportFolder[] = "Varnel";
    static constexpr std::size_t kMaxVersionLength = 31;

    // Where the agent is looked for, in order.
    static std::vector<std::filesystem::path> AgentCandidates();
    // The version as logged: "unknown version" when empty or too long.
    static std::string VersionText(std::string_view version);
    // True when an agent runs now, started here or before.
    static bool Launch(std::string_view version);

  private:
    static bool AgentRuns();
};
