#pragma once
// A power source driven by hand (tests): notify() calls the handler at once,
// on the calling thread.

#include <mutex>

#include "platform/power/PowerSource.h"

namespace vnl::power {

class ManualPowerSource : public PowerSource {
  public:
    void setHandler(Handler handler) override;
    void notify(PowerNotice notice);

  private:
    std::mutex mutex_;
    Handler handler_;
};

}  // namespace vnl::power
