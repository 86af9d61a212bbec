#include "app/inspector/ActionPaneFactory.h"

#include "app/inspector/VNLKeySequenceActionEditorView.h"
#include "app/inspector/VNLMIDIActionEditorView.h"
#include "app/inspector/VNLMouseActionEditorView.h"
#include "app/inspector/VNLSpecialActionEditorView.h"
#include "app/model/VNLActionTypes.h"

namespace vnl::inspector {

namespace {

constexpr int kFamilyShift = 8;

QString identifier(std::string_view tab) {
    return QString::fromUtf8(tab.data(), static_cast<int>(tab.size()));
}

}  // namespace

std::vector<ActionPaneFactory::Pane> ActionPaneFactory::panesFor(std::int64_t family,
                                                                 InspectorController& inspector) {
    const std::int64_t base = family << kFamilyShift;
    std::vector<Pane> panes;
    panes.push_back({std::make_unique<VNLKeySequenceActionEditorView>(
                         inspector, base | app::ActionKind::KeySequence),
                     QObject::tr("Keys"), identifier(app::EditorTab::KeySequence)});
    panes.push_back({std::make_unique<VNLMouseActionEditorView>(inspector,
                                                                base | app::ActionKind::Mouse),
                     QObject::tr("Mouse"), identifier(app::EditorTab::Mouse)});
    panes.push_back({std::make_unique<VNLMIDIActionEditorView>(inspector,
                                                               base | app::ActionKind::MIDI),
                     QObject::tr("MIDI"), identifier(app::EditorTab::MIDI)});
    panes.push_back({std::make_unique<VNLSpecialActionEditorView>(
                         inspector, base | app::ActionKind::Special),
                     QObject::tr("Special"), identifier(app::EditorTab::Special)});
    return panes;
}

}  // namespace vnl::inspector
