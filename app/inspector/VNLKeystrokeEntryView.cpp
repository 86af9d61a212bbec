#include "app/inspector/VNLKeystrokeEntryView.h"

#include <QKeyEvent>
#include <QPainter>

#include "app/inspector/KeystrokeCapture.h"
#include "app/inspector/VNLKeySequenceActionEditorView.h"
#include "app/model/KeystrokeText.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/FontCatalog.h"

namespace vnl::inspector {

VNLKeystrokeEntryView::VNLKeystrokeEntryView(shell::NotificationCenter& notifications,
                                             VNLKeySequenceActionEditorView& editor,
                                             QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      font_(surface::FontCatalog::font("Lucida Grande", kFontSize)) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Keystroke"));
    setMinimumHeight(2 * kFontSize + 2 * kFocusLineWidth);
    lockObservation_ = notifications.addObserver<shell::notification::VNLLockStateChange>(
        [this](const shell::notification::VNLLockStateChange& posted) {
            setLocked(posted.locked);
        });
}

void VNLKeystrokeEntryView::setLocked(bool locked) {
    locked_ = locked;
    setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    if (locked && hasFocus()) {
        clearFocus();
    }
}

void VNLKeystrokeEntryView::setString(std::string text) {
    string_ = std::move(text);
    update();
}

void VNLKeystrokeEntryView::keyPressEvent(QKeyEvent* event) {
    if (locked_) {
        event->ignore();
        return;
    }
    const auto captured = KeystrokeCapture::fromEvent(*event);
    if (!captured) {
        // A modifier pressed alone, or a key no keyset can store.
        event->ignore();
        return;
    }
    event->accept();
    setString(app::KeystrokeText::describe(captured->name, captured->modifierFlags));
    editor_.keystrokeEntryWithChar(captured->name, captured->keyCode, captured->modifierFlags);
}

// A key that is also a menu shortcut (Ctrl+Z, Ctrl+N) is a keystroke here
// too: taking the override keeps the menus from running it.
bool VNLKeystrokeEntryView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && !locked_ &&
        KeystrokeCapture::fromEvent(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Tab is a keystroke here, not a move to the next field.
bool VNLKeystrokeEntryView::focusNextPrevChild(bool) {
    return false;
}

void VNLKeystrokeEntryView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void VNLKeystrokeEntryView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void VNLKeystrokeEntryView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), bgColor_);
    painter.setFont(font_);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(string_));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), kFocusLineWidth));
        painter.drawRect(rect());
    }
}

}  // namespace vnl::inspector
