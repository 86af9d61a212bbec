#pragma once
// Puts a running program's window in front as the window manager does, by
// naming it in _NET_ACTIVE_WINDOW. Kept apart from the tests so that the X
// headers' macros never meet theirs.

#include <sys/types.h>

#include <memory>
#include <string>

namespace vnl::test {

class TestWindowManager;

class FrontWindow {
  public:
    explicit FrontWindow(const std::string& display);
    ~FrontWindow();
    FrontWindow(const FrontWindow&) = delete;
    FrontWindow& operator=(const FrontWindow&) = delete;

    bool ok() const;
    // Activates a mapped top-level window of the process; false when it has none.
    bool bringToFront(pid_t pid);

  private:
    std::string display_;
    std::unique_ptr<TestWindowManager> manager_;
};

}  // namespace vnl::test
