#pragma once
// Keys of the keyset archive. The shared table (VNLCommon) names every key the
// driver and the agent read; the few keys that only this application reads and
// writes are named here in the same style.

#include <string_view>

#include "VNLCommon/VNL_KeyStrings.h"

namespace vnl::app {

using namespace vnl::common;

inline constexpr std::string_view VNL_Key_AppIcon = "VNLAppIcon";
inline constexpr std::string_view VNL_Key_Lock = "VNLLock";
inline constexpr std::string_view VNL_Key_HardwareStyle = "VNLHardwareStyle";
inline constexpr std::string_view VNL_Key_EmulatedNamedControl = "VNLEmuNamedCtl";
inline constexpr std::string_view VNL_Key_EmulatedOnlyControl = "VNLEmuOnlyCtl";
inline constexpr std::string_view VNL_Key_CommandGroupIndex = "VNLCmdGrpIdx";
inline constexpr std::string_view VNL_Key_CommandIndex = "VNLCmdIdx";
inline constexpr std::string_view VNL_Key_CommandGroupName = "GroupName";
inline constexpr std::string_view VNL_Key_CommandName = "CommandName";

}  // namespace vnl::app
