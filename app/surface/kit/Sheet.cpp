#include "app/surface/kit/Sheet.h"

#include <QLayout>

namespace vnl::surface {

Sheet::Sheet(QWidget* window) : QDialog(window) {
    setWindowModality(Qt::WindowModal);
    connect(this, &QDialog::finished, this, [this](int code) {
        if (auto completion = std::exchange(completion_, nullptr)) {
            completion(code);
        }
    });
}

QPoint Sheet::positionOn(const QRect& window, const QSize& sheet) {
    return {window.left() + (window.width() - sheet.width()) / 2, window.top()};
}

void Sheet::begin(Completion completion) {
    completion_ = std::move(completion);
    // A sheet takes the size of its content and is not resized by the user,
    // so a window manager draws no resize handle along its bottom edge.
    if (layout()) {
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    adjustSize();
    if (const QWidget* window = parentWidget()) {
        move(positionOn(window->geometry(), size()));
    }
    open();
}

}  // namespace vnl::surface
