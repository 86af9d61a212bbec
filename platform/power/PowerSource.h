#pragma once
// Sleep and wake notices of the system. The real source is logind's
// PrepareForSleep signal (LogindPowerSource); tests use ManualPowerSource.

#include <functional>

namespace vnl::power {

enum class PowerNotice {
    WillSleep,     // the system is about to sleep
    HasPoweredOn,  // the system woke up again
};

class PowerSource {
  public:
    // Called on the source's own thread; a consumer with an event loop posts
    // the notice to it.
    using Handler = std::function<void(PowerNotice)>;

    virtual ~PowerSource() = default;

    // Replaces the handler; an empty handler stops delivery. When this returns,
    // the previous handler is no longer running and is never called again.
    virtual void setHandler(Handler handler) = 0;
};

}  // namespace vnl::power
