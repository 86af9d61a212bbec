// TesselAccessibility: the agent's accessibility helper. The agent starts it
// from beside itself and speaks to it over a socket pair; it owns libatspi,
// whose calls can block for good, so that they never hold the agent, which
// ends and replaces it when one does (platform/ax RemoteAccessibility).

#include "platform/ax/AccessibilityHelper.h"
#include "platform/log/Log.h"

int main() {
    vnl::log::open("TesselAccessibility");
    return vnl::ax::AccessibilityHelper::run();
}
