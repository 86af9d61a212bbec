#pragma once
// A private Xvfb for one test: started on a free display, stopped by the
// destructor.

#include <sys/types.h>

#include <string>

namespace vnl::events::test {

class XvfbServer {
  public:
    // Whether an Xvfb binary is on PATH; tests skip without one.
    static bool available();

    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not come up.
    const std::string& display() const { return display_; }
    void stop();

  private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace vnl::events::test
