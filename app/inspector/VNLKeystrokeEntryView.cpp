#include "app/inspector/VNLKeystrokeEntryView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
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

bool VNLKeystrokeEntryView::endsCapture(const QKeyEvent& key) {
    return key.key() == Qt::Key_K &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

void VNLKeystrokeEntryView::endCapture() {
    QWidget::focusNextPrevChild(true);
    if (hasFocus()) {
        clearFocus();
    }
}

void VNLKeystrokeEntryView::keyPressEvent(QKeyEvent* event) {
    if (locked_) {
        event->ignore();
        return;
    }
    if (endsCapture(*event)) {
        event->accept();
        endCapture();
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
// too, and Ctrl+K ends this capture, not the mouse pane's: taking the
// override keeps the menus from running them.
bool VNLKeystrokeEntryView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && !locked_ &&
        (endsCapture(*static_cast<QKeyEvent*>(event)) ||
         KeystrokeCapture::fromEvent(*static_cast<QKeyEvent*>(event)))) {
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
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
    update();
}

void VNLKeystrokeEntryView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
    // Another window came to the front: the field stops being the one its
    // window gives the keys to when it comes back. A menu opened over it
    // (a popup) leaves the capture as it was.
    if (event->reason() == Qt::ActiveWindowFocusReason) {
        clearFocus();
    }
    update();
}

// A press on a widget that takes the focus has moved it before the press
// gets here; one on a label or an empty place would leave it in the field.
// A press on the field itself reaches its parents too (the field does not
// take presses): where it was, not who gets it, tells.
bool VNLKeystrokeEntryView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && hasFocus() && watched->isWidgetType()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (static_cast<QWidget*>(watched)->window() != window() ||
            !rect().contains(mapFromGlobal(at))) {
            clearFocus();
        }
    }
    return false;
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
