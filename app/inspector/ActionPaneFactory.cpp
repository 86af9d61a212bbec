#include "app/inspector/ActionPaneFactory.h"

#include "app/inspector/EditorViewFactory.h"
#include "app/inspector/InspectorController.h"
#include "app/inspector/VNLBuiltInActionEditorView.h"
#include "app/inspector/VNLKeySequenceActionEditorView.h"
#include "app/inspector/VNLMIDIActionEditorView.h"
#include "app/inspector/VNLMouseActionEditorView.h"
#include "app/inspector/VNLSpecialActionEditorView.h"
#include "app/model/VNLActionTypes.h"
#include "app/model/VNLControl.h"

namespace vnl::inspector {

namespace {

constexpr int kFamilyShift = 8;

QString identifier(std::string_view tab) {
    return QString::fromUtf8(tab.data(), static_cast<int>(tab.size()));
}

}  // namespace

std::vector<ActionPaneFactory::Pane> ActionPaneFactory::panesFor(std::int64_t controlType,
                                                                 InspectorController& inspector) {
    std::vector<Pane> panes;
    if (const auto family = EditorViewFactory::actionFamilyOf(controlType)) {
        addActionPanes(panes, *family, inspector);
    }
    switch (controlType) {
        case app::ControlType::LCDDisplay:
            addBuiltInPane(panes, app::ActionType::BuiltInLCDDisplay, inspector);
            break;
        case app::ControlType::TimecodeDisplay:
            addBuiltInPane(panes, app::ActionType::BuiltInTimecodeDisplay, inspector);
            break;
        default:
            break;
    }
    return panes;
}

void ActionPaneFactory::addBuiltInPane(std::vector<Pane>& panes, std::int64_t type,
                                       InspectorController& inspector) {
    panes.push_back({std::make_unique<VNLBuiltInActionEditorView>(
                         inspector, type, InspectorController::builtInCommandFile()),
                     QObject::tr("Built In"), identifier(app::EditorTab::BuiltIn)});
}

void ActionPaneFactory::addActionPanes(std::vector<Pane>& panes, std::int64_t family,
                                       InspectorController& inspector) {
    const std::int64_t base = family << kFamilyShift;
    panes.push_back({std::make_unique<VNLKeySequenceActionEditorView>(
                         inspector, base | app::ActionKind::KeySequence),
                     QObject::tr("Keys"), identifier(app::EditorTab::KeySequence)});
    panes.push_back(
        {std::make_unique<VNLMouseActionEditorView>(inspector, base | app::ActionKind::Mouse),
         QObject::tr("Mouse"), identifier(app::EditorTab::Mouse)});
    panes.push_back(
        {std::make_unique<VNLMIDIActionEditorView>(inspector, base | app::ActionKind::MIDI),
         QObject::tr("MIDI"), identifier(app::EditorTab::MIDI)});
    panes.push_back(
        {std::make_unique<VNLSpecialActionEditorView>(inspector, base | app::ActionKind::Special),
         QObject::tr("Special"), identifier(app::EditorTab::Special)});
    addBuiltInPane(panes, base | app::ActionKind::BuiltIn, inspector);
}

}  // namespace vnl::inspector
