#pragma once
// The application's notifications, one type each: `name` is the text the
// notification is known by, the fields are what it carries. The controller
// posts the selection and state notifications with itself as the poster; the
// inspector and its editors post the edits, which the controller observes.

#include <cstdint>
#include <string>
#include <string_view>

namespace vnl::app {
class VNLControl;
}

namespace vnl::shell::notification {

// ---- Selection and state ---------------------------------------------------------

// Group and control are on-screen addresses, display addresses are the
// model's; `controlObject` is the model's control or display there (null when
// the model has none).

// The control selected in the application.
struct VNLSelectionChange {
    static constexpr std::string_view name = "VNLSelectionChange";
    std::int64_t group = 0;
    std::int64_t control = 0;
    std::int64_t layer = 0;
    app::VNLControl* controlObject = nullptr;
};

struct VNLDisplaySelectionChange {
    static constexpr std::string_view name = "VNLDisplaySelectionChange";
    std::int64_t group = 0;
    std::int64_t display = 0;
    std::int64_t layer = 0;
    app::VNLControl* controlObject = nullptr;
};

// The selection moved without a pick in the application (a touch on the unit,
// an undo, the start); `visibleEditorUpdate` asks the inspector to show the
// control anew.
struct VNLRemoteSelectionChange {
    static constexpr std::string_view name = "VNLRemoteSelectionChange";
    std::int64_t group = 0;
    std::int64_t control = 0;
    bool visibleEditorUpdate = false;
    app::VNLControl* controlObject = nullptr;
};

struct VNLRemoteDisplaySelectionChange {
    static constexpr std::string_view name = "VNLRemoteDisplaySelectionChange";
    std::int64_t group = 0;
    std::int64_t display = 0;
    bool visibleEditorUpdate = false;
    app::VNLControl* controlObject = nullptr;
};

struct VNLRemoteLayerChange {
    static constexpr std::string_view name = "VNLRemoteLayerChange";
    std::int64_t layer = 0;
};

struct VNLSelectedGroupChange {
    static constexpr std::string_view name = "VNLSelectedGroupChange";
};

struct VNLSelectedLayerChange {
    static constexpr std::string_view name = "VNLSelectedLayerChange";
};

struct VNLSelectedKeysetChange {
    static constexpr std::string_view name = "VNLSelectedKeysetChange";
};

struct VNLKeysetCountChange {
    static constexpr std::string_view name = "VNLKeysetCountChange";
};

// The keyset summary is out of date.
struct VNLUpdateKSum {
    static constexpr std::string_view name = "VNLUpdateKSum";
};

struct VNLControlPropertyChange {
    static constexpr std::string_view name = "VNLControlPropertyChange";
    app::VNLControl* controlObject = nullptr;
};

struct VNLShowUserNameChange {
    static constexpr std::string_view name = "VNLShowUserNameChange";
    app::VNLControl* controlObject = nullptr;
};

// An LCD button's colour was set.
struct VNLDispColorChange {
    static constexpr std::string_view name = "VNLDispColorChange";
    std::int64_t color = 0;
    std::int64_t group = 0;
    std::int64_t control = 0;
};

struct VNLDispOffColorChange {
    static constexpr std::string_view name = "VNLDispOffColorChange";
    std::int64_t color = 0;
    std::int64_t group = 0;
    std::int64_t control = 0;
};

struct VNLLockStateChange {
    static constexpr std::string_view name = "VNLLockStateChange";
    bool locked = false;
};

// The emulation mode changed.
struct VNLEmulChg {
    static constexpr std::string_view name = "VNLEmulChg";
};

// The mouse action editor captures a place on screen until VNLEndCapture.
struct VNLStartCapture {
    static constexpr std::string_view name = "VNLStartCapture";
};

struct VNLEndCapture {
    static constexpr std::string_view name = "VNLEndCapture";
};

// The unit's finish (hardware style) changed.
struct VNLHdwStyChg {
    static constexpr std::string_view name = "VNLHdwStyChg";
};

// The inspector wants the control at this place shown again.
struct VNLInspUpdate {
    static constexpr std::string_view name = "VNLInspUpdate";
    std::int64_t group = 0;
    std::int64_t control = 0;
};

struct VNLNewActionSelected {
    static constexpr std::string_view name = "VNLNewActionSelected";
};

// An expander unit shows another bank of channels.
struct VNLBankChange {
    static constexpr std::string_view name = "VNLBankChange";
    std::int64_t bank = 0;
};

// The 24-channel unit shows another bank of LCD buttons.
struct VNLLanternBankChange {
    static constexpr std::string_view name = "VNLLanternBankChange";
    std::int64_t bank = 0;
};

struct VNLTesselKyParamBankChange {
    static constexpr std::string_view name = "VNLTesselKyParamBankChange";
};

struct VNLTesselKyRemoteActionBankChange {
    static constexpr std::string_view name = "VNLTesselKyRemoteActionBankChange";
};

// ---- Edits from the inspector ------------------------------------------------------
// Each applies to the selected control (or display); `copyToLayers` applies it
// to that control in every layer of the keyset.

struct VNLUserNameChange {
    static constexpr std::string_view name = "VNLUserNameChange";
    std::string userName;
    bool copyToLayers = false;
};

struct VNLDisplayUserNameChange {
    static constexpr std::string_view name = "VNLDisplayUserNameChange";
    std::string userName;
    bool copyToLayers = false;
};

struct VNLLatchChange {
    static constexpr std::string_view name = "VNLLatchChange";
    bool latched = false;
    bool copyToLayers = false;
};

struct VNLColorChange {
    static constexpr std::string_view name = "VNLColorChange";
    std::int64_t color = 0;
    bool copyToLayers = false;
};

struct VNLOffColorChange {
    static constexpr std::string_view name = "VNLOffColorChange";
    std::int64_t color = 0;
    bool copyToLayers = false;
};

struct VNLBrightnessChange {
    static constexpr std::string_view name = "VNLBrightnessChange";
    std::int64_t brightness = 0;
    bool copyToLayers = false;
};

struct VNLJogSensChange {
    static constexpr std::string_view name = "VNLJogSensChange";
    std::int64_t sensitivity = 0;
    bool copyToLayers = false;
};

struct VNLJoySensChange {
    static constexpr std::string_view name = "VNLJoySensChange";
    std::int64_t sensitivity = 0;
    bool copyToLayers = false;
};

// The action the inspector holds goes into the selected control.
struct VNLInsertEditedAction {
    static constexpr std::string_view name = "VNLInsertEditedAction";
    bool copyToLayers = false;
};

struct VNLDeleteAction {
    static constexpr std::string_view name = "VNLDeleteAction";
    bool copyToLayers = false;
};

struct VNLInsertEditedDisplayAction {
    static constexpr std::string_view name = "VNLInsertEditedDisplayAction";
    bool copyToLayers = false;
};

struct VNLDeleteDisplayAction {
    static constexpr std::string_view name = "VNLDeleteDisplayAction";
    bool copyToLayers = false;
};

}  // namespace vnl::shell::notification
