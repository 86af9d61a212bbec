// The accessibility helper as a program of its own, for the tests of
// RemoteAccessibility (the agent serves it from its own program).

#include "platform/ax/AccessibilityHelper.h"
#include "platform/log/Log.h"

int main() {
    vnl::log::open("ax_helper");
    return vnl::ax::AccessibilityHelper::run();
}
