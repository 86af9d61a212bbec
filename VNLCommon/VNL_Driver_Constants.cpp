#include "VNLCommon/VNL_Driver_Constants.h"

namespace {
VNL_Driver_Constants* theDriverConstants = nullptr;
}

VNL_Driver_Constants::~VNL_Driver_Constants() {
    if (theDriverConstants == this) {
        theDriverConstants = nullptr;
    }
}

VNL_Driver_Constants* VNL_Driver_Constants::DriverConstants() {
    return theDriverConstants;
}

void VNL_Driver_Constants::SetDriverConstants(VNL_Driver_Constants* constants) {
    theDriverConstants = constants;
}
