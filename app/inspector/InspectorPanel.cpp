#include "app/inspector/InspectorPanel.h"

#include <QMenuBar>

#include "app/inspector/InspectorPalette.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::inspector {

InspectorPanel::InspectorPanel(shell::NotificationCenter& notifications, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint) {
    setObjectName("InspectorPanel");
    setPalette(InspectorPalette::palette());
    // Combo box lists and other pop-ups of the panel are windows of their own.
    setAttribute(Qt::WA_WindowPropagation);
    setAutoFillBackground(true);
    setWindowOpacity(kWindowOpacity);
    lockObservation_ = notifications.addObserver<shell::notification::VNLLockStateChange>(
        [this](const shell::notification::VNLLockStateChange& posted) {
            setLocked(posted.locked);
        });
}

void InspectorPanel::setLocked(bool locked) {
    locked_ = locked;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The menus stay: they hold the command that unlocks.
        if (!qobject_cast<QMenuBar*>(child)) {
            child->setEnabled(!locked);
        }
    }
}

}  // namespace vnl::inspector
