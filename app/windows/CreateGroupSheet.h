#pragma once
// The sheet that names a new LCD-key group: a name field and OK, which is
// enabled only while the name is not empty, and Cancel.

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <string>

#include "app/surface/kit/Sheet.h"

namespace vnl::surface {

class CreateGroupSheet : public Sheet {
  public:
    using Completion = std::function<void(const std::string& name)>;

    explicit CreateGroupSheet(QWidget* window);

    // Empties the field and runs the sheet; OK hands the name on.
    void beginNaming(Completion completion);

    QLineEdit* groupNameField() const { return nameField_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    QPointer<QLineEdit> nameField_;
    QPointer<QPushButton> ok_;
    QPointer<QPushButton> cancel_;
};

}  // namespace vnl::surface
