#pragma once
// The capture field of the key-sequence panes: while it has the keyboard
// focus it takes every key press (Tab, Return and Esc too), shows the key's
// name and hands name, stored key code and modifier flags to its pane. While
// the keyset is locked it neither takes the focus nor captures.
//
// The capture ends, the focus leaving the field, with Ctrl+K (the key that
// ends the mouse pane's capture too, so a keyboard user can always leave),
// with a click anywhere else in the application, and when another window
// comes to the front: coming back to the inspector does not capture again
// until the field is clicked or reached with Tab. Ctrl+K itself is stored by
// typing K with the Ctrl box ticked.

#include <QColor>
#include <QFont>
#include <QWidget>
#include <string>

#include "app/shell/NotificationCenter.h"

namespace vnl::inspector {

class VNLKeySequenceActionEditorView;

class VNLKeystrokeEntryView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kFontSize = 12;
    static constexpr int kFocusLineWidth = 4;
    // A grey dark enough for its white text to read (over 6:1).
    static constexpr QColor kBackground{0x5E, 0x5E, 0x5E};

    VNLKeystrokeEntryView(shell::NotificationCenter& notifications,
                          VNLKeySequenceActionEditorView& editor, QWidget* parent = nullptr);

    const std::string& string() const { return string_; }
    void setString(std::string text);
    bool locked() const { return locked_; }

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // While capturing: a press anywhere else ends the capture.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setLocked(bool locked);
    static bool endsCapture(const QKeyEvent& key);
    // The focus goes on to the next widget, as Tab takes it from any other field.
    void endCapture();

    VNLKeySequenceActionEditorView& editor_;
    QColor bgColor_ = kBackground;
    QFont font_;
    std::string string_ = " ";
    bool locked_ = false;
    shell::NotificationCenter::Observation lockObservation_;
};

}  // namespace vnl::inspector
