#pragma once
// Where port sockets live: $XDG_RUNTIME_DIR/vnl/<name> when XDG_RUNTIME_DIR
// names an existing folder, else /tmp/vnl-<uid>/<name>. The folder must be a
// real folder (not a symbolic link) owned by this user and closed to others
// (mode 0700); it is made that way when missing, and refused otherwise.
// Looked up on every call, so tests can point XDG_RUNTIME_DIR elsewhere.

#include <string>
#include <string_view>

#include "platform/ports/Status.h"

namespace vnl::ports {

// [A-Za-z0-9_]{1,64}: a port name never carries a path.
bool isValidPortName(std::string_view name);

struct PortDirectory {
    Status status = Status::Failed;  // Ok, NoPort (missing, create false), Refused, Failed
    std::string path;

    // create: make the folder when it is missing (port owners); lookups don't.
    static PortDirectory locate(bool create);
};

}  // namespace vnl::ports
