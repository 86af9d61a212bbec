/*
 * Checks, before a target-window record travels, that its names fit the fixed wire capacities.
 */
#include "VNLCommon/VNL_Driver_TargetWindowInfo.h"

namespace vnl::common {

bool VNL_Driver_TargetWindowInfo::FitsCapacities() const {
    const auto fits = [](const std::string& text, const std::u16string& units) {
        // A name of 256 characters fails, since kMaxNameLength is 255. So does a name containing a
        // zero byte.
        return text.size() <= kMaxNameLength && text.find('\0') == std::string::npos &&
               units.size() <= kMaxUTF16Units;
    };
    // The alternative names are checked only when hasAlternative is set.
    return fits(name, nameUTF16) &&
           (!hasAlternative || fits(alternativeName, alternativeNameUTF16));
}

}  // namespace vnl::common
