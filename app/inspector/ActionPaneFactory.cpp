/*
 * Builds the editor panes the inspector shows for one control type. panesFor adds the panes in a
 * fixed order: first the key, mouse, MIDI, special and built-in action panes when the type has an
 * action family, then the panes proper to a display type, then one emulation pane, and last a
 * built-in pane for the LCD and timecode displays. Each Pane pairs a newly made view with a
 * translated label and a tab identifier, and the vector's order is the order the panes were added.
 */
#include "app/inspector/ActionPaneFactory.h"

#include "app/inspector/EditorViewFactory.h"
#include "app/inspector/InspectorController.h"
#include "app/inspector/TEsselLCDButtonDisplayIconActionEditorView.h"
#include "app/inspector/TesselButtonDisplayMidiEmulationActionEditorView.h"
#include "app/inspector/TesselLCDButtonDisplayTextActionEditorView.h"
#include "app/inspector/VNLBuiltInActionEditorView.h"
#include "app/inspector/VNLDisplayControlNameActionEditorView.h"
#include "app/inspector/VNLEmulationActionEditorView.h"
#include "app/inspector/VNLEmulationJogActionEditorView.h"
#include "app/inspector/VNLKeySequenceActionEditorView.h"
#include "app/inspector/VNLLCDDisplayEmulationActionEditorView.h"
#include "app/inspector/VNLLCDDisplayTextActionEditorView.h"
#include "app/inspector/VNLMIDIActionEditorView.h"
#include "app/inspector/VNLMouseActionEditorView.h"
#include "app/inspector/VNLSpecialActionEditorView.h"
#include "app/inspector/VNLTimecodeDisplayEmulationActionEditorView.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLControl.h"

namespace vnl::inspector {

namespace {

using Pane = ActionPaneFactory::Pane;
using Panes = std::vector<Pane>;

// Shifting the family left by 8 bits gives the base of its type codes, and each action kind is
// ORed into the bits below: family 2 gives base 0x200.
constexpr int kFamilyShift = 8;

// Passing both data() and size() means the tab's view does not need to end in a null.
QString identifier(std::string_view tab) {
    return QString::fromUtf8(tab.data(), static_cast<int>(tab.size()));
}

// The view is built from the inspector first and then the extra arguments, which are taken by
// value. The label goes through QObject::tr, so it appears translated.
template <typename View, typename... Arguments>
void add(Panes& panes, const char* label, std::string_view tab, InspectorController& inspector,
         Arguments... arguments) {
    panes.push_back(
        {std::make_unique<View>(inspector, arguments...), QObject::tr(label), identifier(tab)});
}

// Unlike add, this also hands the view the inspector's built-in commands. It takes its type at run
// time, so both action families and the display types can use it.
void addBuiltInPane(Panes& panes, std::int64_t type, InspectorController& inspector) {
    panes.push_back({std::make_unique<VNLBuiltInActionEditorView>(inspector, type,
                                                                  inspector.builtInCommands()),
                     QObject::tr("Built In"), identifier(app::EditorTab::BuiltIn)});
}

// The kinds with key, mouse, MIDI, special and built-in actions; `family` is
// the high byte of their type codes.
void addActionPanes(Panes& panes, std::int64_t family, InspectorController& inspector) {
    // For family 2, the key-sequence pane's type is 0x200 | ActionKind::KeySequence.
    const std::int64_t base = family << kFamilyShift;
    add<VNLKeySequenceActionEditorView>(panes, "Keys", app::EditorTab::KeySequence, inspector,
                                        base | app::ActionKind::KeySequence);
    add<VNLMouseActionEditorView>(panes, "Mouse", app::EditorTab::Mouse, inspector,
                                  base | app::ActionKind::Mouse);
    add<VNLMIDIActionEditorView>(panes, "MIDI", app::EditorTab::MIDI, inspector,
                                 base | app::ActionKind::MIDI);
    add<VNLSpecialActionEditorView>(panes, "Special", app::EditorTab::Special, inspector,
                                    base | app::ActionKind::Special);
    // The built-in pane is always the last of a family's action panes.
    addBuiltInPane(panes, base | app::ActionKind::BuiltIn, inspector);
}

// Button and MultiColorButton share the ButtonEmulation type. Jog, LCDDisplay and TimecodeDisplay
// get views of their own with no type argument, and any other type gets no emulation pane.
void addEmulationPane(Panes& panes, std::int64_t controlType, InspectorController& inspector) {
    using namespace app::ControlType;
    constexpr const char* kLabel = "Emulation";
    constexpr std::string_view kTab = app::EditorTab::Emulation;
    switch (controlType) {
        case Button:
        case MultiColorButton:
            add<VNLEmulationActionEditorView>(panes, kLabel, kTab, inspector,
                                              app::ActionType::ButtonEmulation);
            break;
        case Encoder:
            add<VNLEmulationActionEditorView>(panes, kLabel, kTab, inspector,
                                              app::ActionType::EncoderEmulation);
            break;
        case Jog:
            add<VNLEmulationJogActionEditorView>(panes, kLabel, kTab, inspector);
            break;
        case Fader:
            add<VNLEmulationActionEditorView>(panes, kLabel, kTab, inspector,
                                              app::ActionType::FaderEmulation);
            break;
        case LCDDisplay:
            add<VNLLCDDisplayEmulationActionEditorView>(panes, kLabel, kTab, inspector);
            break;
        case TimecodeDisplay:
            add<VNLTimecodeDisplayEmulationActionEditorView>(panes, kLabel, kTab, inspector);
            break;
        default:
            break;
    }
}

// Only these three display types get panes here: three for LCDDisplay, three for LCDButtonDisplay
// and one for TesselKyLCDDisplay.
void addDisplayPanes(Panes& panes, std::int64_t controlType, InspectorController& inspector) {
    using namespace app::ControlType;
    switch (controlType) {
        case LCDDisplay:
            add<VNLLCDDisplayTextActionEditorView>(panes, "Text", app::EditorTab::Text, inspector);
            // Both name panes use one view class, and only the action type and the tab set them
            // apart.
            add<VNLDisplayControlNameActionEditorView>(panes, "Encoder Names",
                                                       app::EditorTab::EncoderNames, inspector,
                                                       app::ActionType::LCDDisplayEncoderName);
            add<VNLDisplayControlNameActionEditorView>(panes, "Button Names",
                                                       app::EditorTab::ButtonNames, inspector,
                                                       app::ActionType::LCDDisplayButtonName);
            break;
        case LCDButtonDisplay:
            add<TesselLCDButtonDisplayTextActionEditorView>(panes, "Text", app::EditorTab::Text,
                                                            inspector);
            add<TEsselLCDButtonDisplayIconActionEditorView>(panes, "Icon", app::EditorTab::Icon,
                                                            inspector);
            add<TesselButtonDisplayMidiEmulationActionEditorView>(
                panes, "MIDI Label", app::EditorTab::MidiOrEmulation, inspector);
            break;
        // This pane is labelled "Names" but uses the EncoderNames tab identifier, the same one as
        // the LCD display's encoder-name pane.
        case TesselKyLCDDisplay:
            add<VNLDisplayControlNameActionEditorView>(
                panes, "Names", app::EditorTab::EncoderNames, inspector,
                app::ActionType::LanternTesselKyLCDDisplayButtonName);
            break;
        default:
            break;
    }
}

}  // namespace

std::vector<ActionPaneFactory::Pane> ActionPaneFactory::panesFor(std::int64_t controlType,
                                                                 InspectorController& inspector) {
    Panes panes;
    // Types for which actionFamilyOf gives no family get no key, mouse, MIDI, special or family
    // built-in panes.
    if (const auto family = EditorViewFactory::actionFamilyOf(controlType)) {
        addActionPanes(panes, *family, inspector);
    }
    // Display panes come before the emulation pane. For an LCDDisplay that means Text, Encoder
    // Names, Button Names, Emulation and then Built In, after any action panes.
    addDisplayPanes(panes, controlType, inspector);
    addEmulationPane(panes, controlType, inspector);
    // Because these run after the display and emulation panes, each display's own built-in pane is
    // the last tab.
    if (controlType == app::ControlType::LCDDisplay) {
        addBuiltInPane(panes, app::ActionType::BuiltInLCDDisplay, inspector);
    } else if (controlType == app::ControlType::TimecodeDisplay) {
        addBuiltInPane(panes, app::ActionType::BuiltInTimecodeDisplay, inspector);
    }
    // The views made here go to the caller inside the returned vector.
    return panes;
}

}  // namespace vnl::inspector
