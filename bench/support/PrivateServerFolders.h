#pragma once
// A private world for a midi-server a benchmark starts: its own configuration,
// data, runtime and state folders with the driver plug-in installed, no JACK
// server and no system bus, set in this process's environment for the server
// to inherit. The folders go with the object.

#include <filesystem>
#include <string>

namespace vnl::bench {

class PrivateServerFolders {
  public:
    // name: the benchmark's, for the temporary folder's name.
    PrivateServerFolders(const std::string& name, const std::filesystem::path& plugin);
    ~PrivateServerFolders();
    PrivateServerFolders(const PrivateServerFolders&) = delete;
    PrivateServerFolders& operator=(const PrivateServerFolders&) = delete;

    bool ready() const { return !root_.empty(); }

  private:
    std::filesystem::path root_;
};

}  // namespace vnl::bench
