#pragma once
// The base of every action editor pane. A pane edits one action kind of one
// control kind in the inspector's action container: a widget reports with
// handleActionParameterChange(tag); the pane changes the container's action
// when it is of the pane's type, or puts a new action of its kind there (none
// for a "no action" choice); then the inspector reports the edit. Whenever
// the inspector takes up a control, every pane reloads from the container.
//
// While the selected keyset is locked every widget of the pane, nested ones
// included, is disabled.

#include <QWidget>
#include <cstdint>

#include "app/model/VNLActionContainer.h"
#include "app/shell/NotificationCenter.h"

namespace vnl::inspector {

class InspectorController;
class VNLEditorView;

class VNLActionEditorView : public QWidget {
    Q_OBJECT

  public:
    VNLActionEditorView(InspectorController& inspector, QWidget* parent = nullptr);
    ~VNLActionEditorView() override;

    InspectorController& inspector() const { return inspector_; }
    app::VNLActionContainer& action() const { return action_; }
    bool locked() const { return locked_; }

    // What the pane's widgets report; `tag` tells which one.
    void handleActionParameterChange(int tag);
    // What a number field reports when its editing ends: on Enter and again
    // when the focus leaves it. Only a value that changes the action is an
    // edit, so one number entered is one undo entry.
    void handleEnteredValue(int tag);

    // The action type code of the action kind this pane makes.
    virtual std::int64_t actionType() const = 0;
    virtual void updateActionWithDataFromSender(int tag) = 0;
    virtual void updateForNewAction() = 0;

  protected:
    // The container's action when it is of this pane's type.
    app::VNLAction* actionOfPaneType() const;
    // The emulation mode of the model's selected keyset (0 without one).
    std::uint64_t selectedKeysetEmulationMode() const;

  private:
    void setLockState(bool locked);

    InspectorController& inspector_;
    app::VNLActionContainer& action_;
    bool locked_ = false;
    std::vector<shell::NotificationCenter::Observation> observations_;
};

}  // namespace vnl::inspector
