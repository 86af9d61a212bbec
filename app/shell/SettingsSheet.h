#pragma once
// What the settings sheets share: modal to the main window, a line that says
// why the sheet cannot be confirmed yet, and the Cancel and OK buttons under
// the fields each sheet adds.

#include <QDialog>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vnl::shell {

class SettingsSheet : public QDialog {
  public:
    QLabel* messageLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Opens the sheet with the keyboard in `first`, its text selected, so
    // that Return, Escape, Tab and typed digits work at once.
    void begin(QLineEdit& first);

  protected:
    explicit SettingsSheet(QWidget* parent);
    // A field that takes only up to `digits` decimal digits.
    QLineEdit* digitField(int digits, const QString& accessibleName);
    // Puts the message line and the buttons at the end of the layout.
    void finishLayout(QBoxLayout& layout);
};

}  // namespace vnl::shell
