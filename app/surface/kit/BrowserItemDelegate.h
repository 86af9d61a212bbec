#pragma once
// Paints a browser row: its icon at the left, its text (rich text when the row
// has some) centred vertically after it, on the selection colour when selected.

#include <QStyledItemDelegate>

namespace vnl::surface {

class BrowserItemDelegate : public QStyledItemDelegate {
  public:
    static constexpr int kIconSize = 32;
    static constexpr int kPadding = 2;

    BrowserItemDelegate(int rowHeight, QObject* parent = nullptr);
    void setRowHeight(int height) { rowHeight_ = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    int rowHeight_;
};

}  // namespace vnl::surface
