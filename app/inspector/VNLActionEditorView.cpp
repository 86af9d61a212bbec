/*
 * Gives every action pane the plumbing it shares: it binds to the inspector's edited action
 * container, reloads the pane on each new-action selection and enables or disables its direct
 * children on each lock change. A widget's report runs the subclass's
 * updateActionWithDataFromSender and then tells the inspector; handleEnteredValue tells it only
 * when the archived action differs from the archive taken before.
 */
#include "app/inspector/VNLActionEditorView.h"

#include "app/inspector/InspectorController.h"
#include "app/model/VNLAction.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/shell/VNLController.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::inspector {

namespace {

// The action as it is stored and sent; none for an empty container.
std::optional<plist::Dict> archiveOf(const app::VNLActionContainer& container) {
    const app::VNLAction* action = container.action();
    if (!action) {
        return std::nullopt;
    }
    plist::Dict archive;
    action->writeTo(archive);
    return archive;
}

}  // namespace

VNLActionEditorView::VNLActionEditorView(InspectorController& inspector, QWidget* parent)
    : QWidget(parent), inspector_(inspector), action_(inspector.editedAction()) {
    shell::NotificationCenter& centre = inspector.notifications();
    observations_.push_back(centre.addObserver<shell::notification::VNLNewActionSelected>(
        [this](const shell::notification::VNLNewActionSelected&) { updateForNewAction(); }));
    observations_.push_back(centre.addObserver<shell::notification::VNLLockStateChange>(
        [this](const shell::notification::VNLLockStateChange& posted) {
            setLockState(posted.locked);
        }));
}

VNLActionEditorView::~VNLActionEditorView() = default;

void VNLActionEditorView::handleActionParameterChange(int tag) {
    updateActionWithDataFromSender(tag);
    inspector_.actionParameterChanged();
}

void VNLActionEditorView::handleEnteredValue(int tag) {
    // The archive is taken before the subclass runs, because the subclass may edit the held action
    // in place, leaving no other copy to compare with.
    const std::optional<plist::Dict> before = archiveOf(action_);
    updateActionWithDataFromSender(tag);
    // Adding or removing an action also counts as a change, since nullopt differs from any
    // archive.
    if (archiveOf(action_) != before) {
        inspector_.actionParameterChanged();
    }
}

app::VNLAction* VNLActionEditorView::actionOfPaneType() const {
    app::VNLAction* held = action_.action();
    // The type check keeps a pane from reading the fields of another pane's action.
    return held && held->actionType() == actionType() ? held : nullptr;
}

std::uint64_t VNLActionEditorView::selectedKeysetEmulationMode() const {
    const app::VNLModelData* model = inspector_.controller().modelData();
    const app::VNLKeyset* keyset = model ? model->selectedKeyset() : nullptr;
    // With no model or no selected keyset the mode is 0.
    return keyset ? keyset->emulationMode() : 0;
}

// Qt disables a widget's descendants with it, so the children cover every
// nested widget.
void VNLActionEditorView::setLockState(bool locked) {
    locked_ = locked;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setEnabled(!locked);
    }
}

}  // namespace vnl::inspector
