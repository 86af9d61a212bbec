#pragma once
// The capture field of the key-sequence panes: while it has the keyboard
// focus it takes every key press (Tab and Return too), shows the key's name
// and hands name, stored key code and modifier flags to its pane. While the
// keyset is locked it neither takes the focus nor captures.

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

  private:
    void setLocked(bool locked);

    VNLKeySequenceActionEditorView& editor_;
    QColor bgColor_ = kBackground;
    QFont font_;
    std::string string_ = " ";
    bool locked_ = false;
    shell::NotificationCenter::Observation lockObservation_;
};

}  // namespace vnl::inspector
