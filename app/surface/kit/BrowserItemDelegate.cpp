/*
 * Draws browser rows itself. It fills the selection colour, then draws the icon in a 32-pixel
 * square centred vertically at the left padding. The row's text is laid out in a QTextDocument, as
 * rich text when the row gives RichTextRole data, and drawn centred vertically in the space left
 * over. Row height is the stored value, whatever the content.
 */
#include "app/surface/kit/BrowserItemDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QIcon>
#include <QPainter>
#include <QTextDocument>

#include "app/surface/kit/ColumnBrowser.h"

namespace vnl::surface {

BrowserItemDelegate::BrowserItemDelegate(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

void BrowserItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Saved and restored because the clip, translation and colours below would otherwise carry
    // over to the next row painted.
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->fillRect(option.rect, option.palette.highlight());
    }
    QRect textArea = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (!decoration.isNull()) {
        const QRect iconRect(textArea.left(),
                             option.rect.top() + (option.rect.height() - kIconSize) / 2, kIconSize,
                             kIconSize);
        const QIcon icon = decoration.value<QIcon>();
        // A plain pixmap is used only when the decoration gives no icon; otherwise the icon is
        // rendered at 32 by 32.
        const QPixmap pixmap = decoration.canConvert<QPixmap>() && icon.isNull()
                                   ? decoration.value<QPixmap>()
                                   : icon.pixmap(kIconSize, kIconSize);
        painter->drawPixmap(iconRect, pixmap);
        // With a row at x 0, the text area starts at 2, the icon spans 2 to 33 and the text starts
        // at 36.
        textArea.setLeft(iconRect.right() + 1 + kPadding);
    }
    QTextDocument document;
    document.setDefaultFont(option.font);
    document.setDocumentMargin(0);
    const QVariant rich = index.data(ColumnBrowser::RichTextRole);
    if (rich.isValid()) {
        document.setHtml(rich.toString());
    } else {
        document.setPlainText(index.data(Qt::DisplayRole).toString());
    }
    // Vertical centring: in a 40-pixel row, text 16 pixels high starts 12 pixels down.
    const qreal top = textArea.top() + (textArea.height() - document.size().height()) / 2;
    painter->setClipRect(textArea);
    painter->translate(textArea.left(), top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    // The text colour is set in the palette so that plain text, and rich text without colours of
    // its own, follows the selection.
    context.palette.setColor(QPalette::Text, selected ? option.palette.highlightedText().color()
                                                      : option.palette.text().color());
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize BrowserItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width stays what the base delegate computes.
    hint.setHeight(rowHeight_);
    return hint;
}

}  // namespace vnl::surface
