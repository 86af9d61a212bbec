/*
 * Builds a read-only window over a TesselController and keeps it in step with the controller. The
 * constructor lays out labels for the connection, the keyset, the layer and the selection, and
 * installs the main menu. It hands itself and the keyset labels to the controller, then subscribes
 * to the controller's connection signal and to five selection notifications. Every selection
 * notification, whatever its contents, makes showSelection re-read the controller's model, layer
 * and selection, so the labels always show the controller's current state. When the window becomes
 * active, changeEvent reports it to the controller as the key window.
 */
#include "tests/app/shell/ShellMainWindow.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include "app/model/VNLControl.h"
#include "app/model/VNLModelData.h"
#include "app/shell/MainMenu.h"
#include "app/shell/TesselController.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::shell {

namespace {

// The keyset icon label is pinned to a square of this many pixels, whatever image the controller
// later puts into it.
constexpr int kIconSize = 32;

// A control as the user knows it: the user's name when there is one.
QString describe(const app::VNLControl& control, const app::VNL_Constant_Server& layout) {
    QString text = QString::fromStdString(control.name());
    if (control.userName() && !control.userName()->empty()) {
        text = QString::fromStdString(*control.userName()) + " (" + text + ")";
    }
    // The suffix is left out when the layout has no name for the control's group. The group name
    // is read as UTF-8 with an explicit size, so it needs no terminating null.
    if (const auto group = layout.dataModelGroupNameForGroup(control.groupID())) {
        text += QString(" in %1").arg(QString::fromUtf8(group->data(), group->size()));
    }
    return text;
}

}  // namespace

// Every label is parented to the window, so Qt deletes the labels along with it. The labels must
// exist before the controller is handed the keyset name and icon fields below.
ShellMainWindow::ShellMainWindow(TesselController& controller)
    : controller_(controller),
      connection_(new QLabel(this)),
      keysetIcon_(new QLabel(this)),
      keysetName_(new QLabel(this)),
      layer_(new QLabel(this)),
      selection_(new QLabel(this)) {
    setWindowTitle("TesselQV");
    MainMenu::build(*menuBar(), controller);

    keysetIcon_->setFixedSize(kIconSize, kIconSize);
    auto* keyset = new QHBoxLayout;
    keyset->addWidget(keysetIcon_);
    keyset->addWidget(keysetName_, 1);
    auto* form = new QFormLayout;
    form->addRow(tr("Tessel:"), connection_);
    form->addRow(tr("Keyset:"), keyset);
    form->addRow(tr("Layer:"), layer_);
    form->addRow(tr("Selected:"), selection_);
    auto* content = new QWidget(this);
    content->setLayout(form);
    setCentralWidget(content);
    connection_->setAccessibleName(tr("Connection"));
    keysetName_->setAccessibleName(tr("Keyset"));
    layer_->setAccessibleName(tr("Layer"));
    selection_->setAccessibleName(tr("Selected"));

    // From here on, the controller fills the keyset name and icon itself; this window never writes
    // those two labels.
    controller.setMainWindow(this);
    controller.setKeysetNameField(keysetName_);
    controller.setKeysetIcon(keysetIcon_);
    connect(&controller, &VNLController::connectionStateChanged, this,
            [this](bool connected) { showConnection(connected); });
    using namespace notification;
    controller.notifications()
        .addObservers<VNLSelectionChange, VNLRemoteSelectionChange, VNLDisplaySelectionChange,
                      VNLSelectedKeysetChange, VNLSelectedLayerChange>(
            observations_, [this](const auto&) { showSelection(); });
    // The observers fire only on later changes, so the current state is drawn once here.
    showConnection(controller.connected());
    showSelection();
}

void ShellMainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // ActivationChange is sent both on gaining and on losing activation; isActiveWindow lets only
    // the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        controller_.windowDidBecomeKey(this);
    }
}

void ShellMainWindow::showConnection(bool connected) {
    connection_->setText(connected ? tr("connected") : tr("not connected"));
}

// The layer is shown one-based: selectedLayer 0 is shown as "Layer 1". The layer text is set even
// when there is no model; only the selection label is cleared in that case.
void ShellMainWindow::showSelection() {
    const app::VNLModelData* model = controller_.modelData();
    layer_->setText(tr("Layer %1").arg(controller_.selectedLayer() + 1));
    if (!model) {
        selection_->clear();
        return;
    }
    const app::VNLControl* selected = nullptr;
    // Either a display or a control is described, never both; which one depends on the
    // controller's displaySelected flag.
    if (controller_.displaySelected()) {
        selected = model->selectedDisplay();
    } else {
        selected = model->selectedControl();
    }
    // With nothing selected, the label is emptied rather than keeping the last description.
    selection_->setText(selected ? describe(*selected, controller_.constantServer()) : QString());
}

}  // namespace vnl::shell
