/*
 * Builds and runs the sheet that asks for a new group's name: a label, a name field and a
 * Cancel/OK row stacked in one column. OK and Cancel end the sheet with distinct codes, and
 * beginNaming passes the name on only for the confirmed code. The text-changed connection keeps OK
 * disabled while the field is empty.
 */
#include "app/windows/CreateGroupSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/surface/kit/QtOwnership.h"

namespace vnl::surface {

CreateGroupSheet::CreateGroupSheet(QWidget* window) : Sheet(window) {
    auto* column = adoptChild(this, std::make_unique<QVBoxLayout>());
    setLayout(column);
    column->addWidget(adoptChild(this, std::make_unique<QLabel>(tr("Name of the new group:"))));
    nameField_ = adoptChild(this, std::make_unique<QLineEdit>());
    nameField_->setAccessibleName(tr("Group name"));
    column->addWidget(nameField_);
    auto buttons = std::make_unique<QHBoxLayout>();
    buttons->addStretch();
    cancel_ = adoptChild(this, std::make_unique<QPushButton>(tr("Cancel")));
    ok_ = adoptChild(this, std::make_unique<QPushButton>(tr("OK")));
    ok_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    column->addLayout(buttons.release());  // the column owns it from here
    connect(nameField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
    connect(ok_, &QPushButton::clicked, this, [this] { end(kConfirmed); });
    connect(cancel_, &QPushButton::clicked, this, [this] { end(kCancelled); });
}

void CreateGroupSheet::beginNaming(Completion completion) {
    // OK is disabled explicitly because clear() on an already empty field changes no text and so
    // emits no textChanged.
    nameField_->clear();
    ok_->setEnabled(false);
    begin([this, completion = std::move(completion)](int code) {
        // Cancel never calls the completion; the name is read from the field when the sheet ends,
        // not when naming began.
        if (code == kConfirmed) {
            completion(nameField_->text().toStdString());
        }
    });
}

}  // namespace vnl::surface
