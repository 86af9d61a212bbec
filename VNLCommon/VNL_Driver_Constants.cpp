/*
 * Holds the abstract device-message builder's defaulted virtual destructor, defined out of line.
 */
#include "VNLCommon/VNL_Driver_Constants.h"

VNL_Driver_Constants::~VNL_Driver_Constants() = default;
