#pragma once
// A workspace driven by the test: bringToFront() plays an activation and
// calls the handler at once, on the calling thread.

#include "platform/workspace/Workspace.h"

namespace vnl::workspace {

class FakeWorkspace : public Workspace {
  public:
    bool available() const override { return true; }
    AppIdentity frontApplication() const override { return front_; }
    void setFrontAppHandler(FrontAppHandler handler) override { handler_ = std::move(handler); }
    std::vector<AppIdentity> runningApplications() const override { return running_; }
    std::optional<std::vector<WindowFrame>> frontWindowFrames() const override { return frames_; }
    std::string whyNoWindowFrames() const override { return whyNoFrames_; }

    // Like a desktop, reports nothing when the application is already in front.
    void bringToFront(AppIdentity application);
    void setRunningApplications(std::vector<AppIdentity> applications) {
        running_ = std::move(applications);
    }
    // A desktop that tells these frames (nothing: none, for this reason).
    void setFrontWindowFrames(std::optional<std::vector<WindowFrame>> frames,
                              std::string whyNot = {}) {
        frames_ = std::move(frames);
        whyNoFrames_ = std::move(whyNot);
    }

  private:
    AppIdentity front_;
    FrontAppHandler handler_;
    std::vector<AppIdentity> running_;
    std::optional<std::vector<WindowFrame>> frames_;
    std::string whyNoFrames_;
};

}  // namespace vnl::workspace
