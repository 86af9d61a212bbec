#include "app/inspector/InspectorPanel.h"

#include <QPalette>

#include "app/shell/VNLNotifications.h"

namespace vnl::inspector {

InspectorPanel::InspectorPanel(shell::NotificationCenter& notifications, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName("InspectorPanel");
    QPalette colors = palette();
    colors.setColor(QPalette::Window,
                    QColor::fromRgbF(kBackgroundLevel, kBackgroundLevel, kBackgroundLevel));
    colors.setColor(QPalette::WindowText, Qt::white);
    setPalette(colors);
    setAutoFillBackground(true);
    setWindowOpacity(kWindowOpacity);
    lockObservation_ = notifications.addObserver(
        shell::notification::VNLLockStateChange, [this](const shell::Notification& n) {
            setLocked(n.userInfo.boolean(shell::info::VNLLock).value_or(false));
        });
}

void InspectorPanel::setLocked(bool locked) {
    locked_ = locked;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setEnabled(!locked);
    }
}

}  // namespace vnl::inspector
