#pragma once
// The driver's questions about the front application's windows and elements,
// and its commands to them. Each request answers only when it succeeded;
// nothing means "not found" (an element, a window, a readable attribute), and
// the driver then gets no reply. Coordinates are screen coordinates with the
// origin at the top left.
//
// An object lives where the accessibility work runs (AccessibilityWorker);
// the static requests ask the agent's own desktop connections, on the
// agent's loop.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "TesselBackgrounder/AgentLanguage.h"
#include "TesselBackgrounder/VNL_C_AXUtils.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/events/EventSink.h"
#include "platform/workspace/AppIdentity.h"
#include "platform/workspace/Workspace.h"

class AccessibilityRequests {
  public:
    using SPointSpec = vnl::common::SPointSpec;
    using SPointSizeSpec = vnl::common::SPointSizeSpec;
    using STargetPointSizeSpec = vnl::common::STargetPointSizeSpec;
    using TargetWindowInfo = vnl::common::VNL_Driver_TargetWindowInfo;

    struct Context {
        VNL_C_AXUtils& search;
        const vnl::workspace::AppIdentity& front;
        AgentLanguage& language;
        // The editor's version index (0, 1, 2); see EditorObservation.
        std::function<int()> versionIndex;
        // Why the desktop tells no window frames (Workspace::whyNoWindowFrames),
        // said once when accessibility tells none either.
        std::string whyNoWindowFrames = {};
    };

    explicit AccessibilityRequests(Context context);

    // Nothing where the desktop does not tell where the pointer is (Wayland),
    // never a made-up place.
    static std::optional<SPointSpec> GetGlobalMouse(vnl::events::EventSink& pointer);
    // The frame the desktop tells for the window, where it tells frames; it
    // knows them better than an application on Wayland, which does not know
    // where its windows are. Asked before accessibility.
    static std::optional<SPointSizeSpec> GetPosAndSizeFromDesktop(
        const vnl::workspace::Workspace& workspace, std::string_view name, bool partial);
    // Through accessibility (or X11), raising the window.
    std::optional<SPointSizeSpec> GetPosAndSizeForWindowName(std::string_view name, bool partial);
    std::optional<STargetPointSizeSpec> GetPosAndSizeForTargetWindow(
        std::span<const TargetWindowInfo> targets);

    std::optional<std::int32_t> GetValueOfElementWithID(std::string_view identifier);
    std::optional<std::int32_t> GetStringValueOfElementWithID(std::string_view identifier);
    std::optional<std::uint32_t> GetValueOfAXRadioGroupWithID(std::string_view identifier);
    std::optional<SPointSpec> GetPositionOfElementWithID(std::string_view identifier);
    std::optional<SPointSpec> GetParentPositionOfElementWithID(std::string_view identifier);
    bool SetIntValueAsStringOfElementWithID(std::string_view identifier, std::int32_t value);
    bool SetValueOfAXRadioGroupWithID(std::string_view identifier, std::uint32_t index);
    bool PressButtonWithID(std::string_view identifier);

    // Partial: the title contains the (non-empty) name; else it equals it.
    static bool MatchWindowTitle(std::string_view title, std::string_view name, bool partial);

  private:
    vnl::ax::ElementPtr GetWindowElementWithTitle(std::string_view name, bool partial);
    // Position and size, each truncated toward zero; nothing when one is not
    // finite.
    static std::optional<SPointSizeSpec> GetPosAndSizeForWindowElement(vnl::ax::Element& window);
    std::optional<std::uint32_t> GetTargetIndexForWindow(std::string_view title,
                                                         std::span<const TargetWindowInfo> targets);
    static std::optional<SPointSpec> ToPointSpec(vnl::ax::Point point);

    Context context_;
    bool noFramesSaid_ = false;
};
