#pragma once
// Sleep and wake notices from systemd-logind: the PrepareForSleep signal of
// org.freedesktop.login1.Manager on the system bus, accepted only from the
// owner of the name "org.freedesktop.login1".
//
// Without a system bus (containers, minimal sessions) the source logs that
// once per process and never calls its handler: its user behaves as awake.

#include <memory>

#include "platform/power/PowerSource.h"

namespace vnl::power {

class LogindPowerSource : public PowerSource {
  public:
    LogindPowerSource();
    ~LogindPowerSource() override;
    LogindPowerSource(const LogindPowerSource&) = delete;
    LogindPowerSource& operator=(const LogindPowerSource&) = delete;

    void setHandler(Handler handler) override;

    // True while the source listens to the bus.
    bool isListening() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vnl::power
