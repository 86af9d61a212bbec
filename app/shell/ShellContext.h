#pragma once
// The services the application's controller works with, given to it at
// construction: the main thread's loop (ports and timers), the preference
// domain it stores the model in, and the notification centre it posts on.

#include "platform/prefs/Domain.h"
#include "platform/runloop/FdWatcher.h"
#include "platform/runloop/Scheduler.h"

namespace vnl::shell {

class NotificationCenter;

struct ShellContext {
    runloop::FdWatcher& ports;
    runloop::Scheduler& timers;
    prefs::Domain& defaults;
    NotificationCenter& notifications;
};

}  // namespace vnl::shell
