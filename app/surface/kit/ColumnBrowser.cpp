/*
 * Builds a row of fixed-width columns, each a title label stacked over a list view, all showing
 * one shared model. A change of current row in any column roots the next column at that row,
 * empties every column after it, then calls the `changed_` callback. `setModel` must run before
 * any selection: it wires each view's selection model, and `selectPath` does nothing without a
 * model. The selection is read back as a path of row numbers, one per column, ending at the first
 * column with nothing selected.
 */
#include "app/surface/kit/ColumnBrowser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include "app/surface/kit/BrowserItemDelegate.h"
#include "app/surface/kit/QtOwnership.h"

namespace vnl::surface {

namespace {

// Given to each column's delegate when the browser is built; `setRowHeight` changes it later.
constexpr int kDefaultRowHeight = 36;
constexpr int kDefaultColumnWidth = 150;

}  // namespace

ColumnBrowser::ColumnBrowser(int columnCount, QWidget* parent)
    : QWidget(parent), rowHeight_(kDefaultRowHeight) {
    auto* row = adoptChild(this, std::make_unique<QHBoxLayout>());
    setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each column is a box widget holding the title and the view; the fixed width sits on the box,
    // so the width methods reach it through `view->parentWidget()`.
    for (int i = 0; i < columnCount; ++i) {
        auto* box = adoptChild(this, std::make_unique<QWidget>());
        auto* stack = adoptChild(box, std::make_unique<QVBoxLayout>());
        box->setLayout(stack);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        Column column;
        column.title = adoptChild(box, std::make_unique<QLabel>());
        column.view = adoptChild(box, std::make_unique<QListView>());
        column.view->setUniformItemSizes(true);
        column.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        column.view->setSelectionMode(QAbstractItemView::SingleSelection);
        // `setRowHeight` casts `itemDelegate()` back to `BrowserItemDelegate`, so a view given a
        // delegate of another type would break that cast.
        column.view->setItemDelegate(
            adoptChild(column.view, std::make_unique<BrowserItemDelegate>(rowHeight_)));
        stack->addWidget(column.title);
        stack->addWidget(column.view);
        box->setFixedWidth(kDefaultColumnWidth);
        row->addWidget(box);
        columns_.push_back(column);
    }
    // The trailing stretch keeps the fixed-width columns packed to the left instead of spread
    // across a wider browser.
    row->addStretch();
}

// Out-of-range columns give null, which `showChildrenOf` and `selectedIndex` use as their early
// exit.
QListView* ColumnBrowser::columnView(int column) const {
    return column >= 0 && column < columnCount() ? columns_[column].view : nullptr;
}

// The connection is made after `setModel` because the view makes a new selection model for each
// model; connecting first would listen to the old one. Columns after the first start empty and
// hidden.
void ColumnBrowser::setModel(QAbstractItemModel* model) {
    model_ = model;
    for (int i = 0; i < columnCount(); ++i) {
        QListView* view = columns_[i].view;
        view->setModel(model);
        // The lambda captures the column number so one handler serves every column.
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, i] { columnSelectionChanged(i); });
        if (i > 0) {
            showChildrenOf(i, {});
        }
    }
}

void ColumnBrowser::setColumnTitle(int column, const QString& title) {
    if (column >= 0 && column < columnCount()) {
        columns_[column].title->setText(title);
    }
}

QString ColumnBrowser::columnTitle(int column) const {
    return column >= 0 && column < columnCount() ? columns_[column].title->text() : QString();
}

void ColumnBrowser::setColumnWidth(int column, int width) {
    if (column >= 0 && column < columnCount()) {
        columns_[column].view->parentWidget()->setFixedWidth(width);
    }
}

int ColumnBrowser::columnWidth(int column) const {
    return column >= 0 && column < columnCount() ? columns_[column].view->parentWidget()->width()
                                                 : 0;
}

// Layout runs again so each view takes the new height, since uniform item sizes reuse one measured
// row size.
void ColumnBrowser::setRowHeight(int height) {
    rowHeight_ = height;
    for (const Column& column : columns_) {
        static_cast<BrowserItemDelegate*>(column.view->itemDelegate())->setRowHeight(height);
        column.view->doItemsLayout();
    }
}

// A later column with an invalid root is shown empty, so it reports nothing. The current index
// must also be a child of the root, so a current row left under an older root is not reported.
QModelIndex ColumnBrowser::selectedIndex(int column) const {
    const QListView* view = columnView(column);
    if (!view || !view->selectionModel() || (column > 0 && !view->rootIndex().isValid())) {
        return {};
    }
    const QModelIndex current = view->selectionModel()->currentIndex();
    return current.isValid() && current.parent() == view->rootIndex() ? current : QModelIndex();
}

// A column shows the children of `parent`, or nothing when there is no parent.
void ColumnBrowser::showChildrenOf(int column, const QModelIndex& parent) {
    QListView* view = columnView(column);
    if (!view) {
        return;
    }
    // The current row and selection are cleared so a row chosen under the previous parent is not
    // reported. An invalid root would make a list view show the top-level rows, so the viewport is
    // hidden to show nothing instead.
    view->setRootIndex(parent);
    view->selectionModel()->clearCurrentIndex();
    view->clearSelection();
    view->viewport()->setVisible(parent.isValid());
}

// With four columns and a change in column 1, column 2 shows the children of the selected row, and
// column 3 is emptied before the callback runs.
void ColumnBrowser::columnSelectionChanged(int column) {
    const QModelIndex selected = selectedIndex(column);
    for (int next = column + 1; next < columnCount(); ++next) {
        showChildrenOf(next, next == column + 1 ? selected : QModelIndex());
    }
    if (changed_) {
        changed_();
    }
}

// Each row is looked up under the index chosen in the column before. `setCurrentIndex` fires
// `currentChanged`, so the next column is rooted at that index before the loop reaches it. For
// rows {2, 0}, row 2 is chosen at the top level and row 0 among its children, and later columns
// are cleared.
void ColumnBrowser::selectPath(const std::vector<int>& rows) {
    if (!model_) {
        return;
    }
    QModelIndex parent;
    for (int column = 0; column < columnCount(); ++column) {
        QListView* view = columns_[column].view;
        // Columns past the path are unselected, including the column the last selection has just
        // rooted.
        if (column >= static_cast<int>(rows.size())) {
            view->selectionModel()->clearCurrentIndex();
            view->clearSelection();
            continue;
        }
        const QModelIndex index = model_->index(rows[column], 0, parent);
        if (!index.isValid()) {
            // A row out of range ends the walk and leaves later columns as they are.
            break;
        }
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        view->scrollTo(index);
        parent = index;
    }
}

// Rows are read column by column until the first column without a valid selection; with selections
// only in columns 0 and 1 the path has two rows, and with none in column 0 it is empty.
std::vector<int> ColumnBrowser::selectedPath() const {
    std::vector<int> path;
    for (int column = 0; column < columnCount(); ++column) {
        const QModelIndex index = selectedIndex(column);
        if (!index.isValid()) {
            break;
        }
        path.push_back(index.row());
    }
    return path;
}

void ColumnBrowser::reloadColumn(int column) {
    if (QListView* view = columnView(column)) {
        // `reset` also clears the root, so the root is taken again from the selection in the
        // column before, and the column is hidden when there is none.
        view->reset();
        const QModelIndex parent = column == 0 ? QModelIndex() : selectedIndex(column - 1);
        view->setRootIndex(parent);
        view->viewport()->setVisible(column == 0 || parent.isValid());
    }
}

}  // namespace vnl::surface
