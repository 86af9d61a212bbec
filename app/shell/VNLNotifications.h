#pragma once
// The application's notification names and user-info keys. The controller
// posts the selection and state notifications with itself as the object; the
// inspector and its editors post the edits, which the controller observes.

#include "VNLCommon/VNL_KeyStrings.h"

namespace vnl::shell {

namespace notification {
// Selection and state.
inline constexpr char VNLSelectionChange[] = "VNLSelectionChange";
inline constexpr char VNLDisplaySelectionChange[] = "VNLDisplaySelectionChange";
inline constexpr char VNLRemoteSelectionChange[] = "VNLRemoteSelectionChange";
inline constexpr char VNLRemoteDisplaySelectionChange[] = "VNLRemoteDisplaySelectionChange";
inline constexpr char VNLRemoteLayerChange[] = "VNLRemoteLayerChange";
inline constexpr char VNLSelectedGroupChange[] = "VNLSelectedGroupChange";
inline constexpr char VNLSelectedLayerChange[] = "VNLSelectedLayerChange";
inline constexpr char VNLSelectedKeysetChange[] = "VNLSelectedKeysetChange";
inline constexpr char VNLKeysetCountChange[] = "VNLKeysetCountChange";
inline constexpr char VNLUpdateKSum[] = "VNLUpdateKSum";
inline constexpr char VNLControlPropertyChange[] = "VNLControlPropertyChange";
inline constexpr char VNLShowUserNameChange[] = "VNLShowUserNameChange";
inline constexpr char VNLDispColorChange[] = "VNLDispColorChange";
inline constexpr char VNLDispOffColorChange[] = "VNLDispOffColorChange";
inline constexpr char VNLLockStateChange[] = "VNLLockStateChange";
inline constexpr char VNLEmulChg[] = "VNLEmulChg";
inline constexpr char VNLStartCapture[] = "VNLStartCapture";
inline constexpr char VNLEndCapture[] = "VNLEndCapture";
inline constexpr char VNLHdwStyChg[] = "VNLHdwStyChg";
inline constexpr char VNLInspUpdate[] = "VNLInspUpdate";
inline constexpr char VNLNewActionSelected[] = "VNLNewActionSelected";
inline constexpr char VNLBankChange[] = "VNLBankChange";
inline constexpr char VNLLanternBankChange[] = "VNLLanternBankChange";
inline constexpr char VNLTesselKyParamBankChange[] = "VNLTesselKyParamBankChange";
inline constexpr char VNLTesselKyRemoteActionBankChange[] = "VNLTesselKyRemoteActionBankChange";
// Edits from the inspector.
inline constexpr char VNLUserNameChange[] = "VNLUserNameChange";
inline constexpr char VNLDisplayUserNameChange[] = "VNLDisplayUserNameChange";
inline constexpr char VNLLatchChange[] = "VNLLatchChange";
inline constexpr char VNLColorChange[] = "VNLColorChange";
inline constexpr char VNLOffColorChange[] = "VNLOffColorChange";
inline constexpr char VNLBrightnessChange[] = "VNLBrightnessChange";
inline constexpr char VNLJogSensChange[] = "VNLJogSensChange";
inline constexpr char VNLJoySensChange[] = "VNLJoySensChange";
inline constexpr char VNLInsertEditedAction[] = "VNLInsertEditedAction";
inline constexpr char VNLDeleteAction[] = "VNLDeleteAction";
inline constexpr char VNLInsertEditedDisplayAction[] = "VNLInsertEditedDisplayAction";
inline constexpr char VNLDeleteDisplayAction[] = "VNLDeleteDisplayAction";
}  // namespace notification

// User-info keys; those that name a model value share its archive key's text.
namespace info {
inline constexpr const char* VNLGroupID = common::VNL_Key_GroupID;
inline constexpr const char* VNLControlIndex = common::VNL_Key_ControlIndex;
inline constexpr const char* VNLLayerIndex = common::VNL_Key_LayerIndex;
inline constexpr const char* VNLControlObject = common::VNL_Key_ControlObject;
inline constexpr const char* VNLColor = common::VNL_Key_Color;
inline constexpr const char* VNLOffColor = common::VNL_Key_OffColor;
inline constexpr const char* VNLBrightness = common::VNL_Key_Brightness;
inline constexpr const char* VNLJogSens = common::VNL_Key_JogSensitivity;
inline constexpr const char* VNLJoySens = common::VNL_Key_Joystick_Sensitivity;
inline constexpr char VNLBOOL[] = "VNLBOOL";
inline constexpr char VNLString[] = "VNLString";
inline constexpr char VNLCopyToLayers[] = "VNLCopyToLayers";
inline constexpr char VNLLock[] = "VNLLock";
inline constexpr char VNLBank[] = "VNLBank";
}  // namespace info

}  // namespace vnl::shell
