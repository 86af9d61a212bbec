#pragma once
// A workspace told by a desktop over a connection that can go (a Wayland
// compositor, the session bus): it says when the connection is lost, so that
// what follows the desktop (platform/desktop) opens a new one. Until then
// its application in front stays the last one it knew.

#include <functional>
#include <string>

#include "platform/workspace/Workspace.h"

namespace vnl::workspace {

class WorkspacePeer : public Workspace {
  public:
    // why: what ended the connection, in words.
    using LossHandler = std::function<void(const std::string& why)>;

    // Called once, on the loop, when the connection is lost. Replaces the
    // previous handler.
    virtual void setLossHandler(LossHandler handler) = 0;
};

}  // namespace vnl::workspace
