#pragma once
// A browser of a tree in side-by-side columns: column 0 lists the top rows,
// each further column the children of the row selected in the column before.
// Columns have fixed widths and titles, rows a fixed height; each row shows an
// icon and a text, plain or styled (Qt rich text in RichTextRole). The
// selection is a path of row numbers, so it survives rows that share a name.

#include <QAbstractItemModel>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QListView;

namespace vnl::surface {

class ColumnBrowser : public QWidget {
  public:
    // Styled text of a row, as Qt rich text; DisplayRole is used without it.
    static constexpr int RichTextRole = Qt::UserRole + 1;

    explicit ColumnBrowser(int columnCount, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    int columnCount() const { return static_cast<int>(columns_.size()); }
    QListView* columnView(int column) const;

    void setColumnTitle(int column, const QString& title);
    QString columnTitle(int column) const;
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void setRowHeight(int height);
    int rowHeight() const { return rowHeight_; }

    void selectPath(const std::vector<int>& rows);
    std::vector<int> selectedPath() const;
    // Re-reads one column's rows (after the model changed under it).
    void reloadColumn(int column);

    void setSelectionChanged(std::function<void()> changed) { changed_ = std::move(changed); }

  private:
    struct Column {
        QLabel* title = nullptr;
        QListView* view = nullptr;
    };

    void columnSelectionChanged(int column);
    void showChildrenOf(int column, const QModelIndex& parent);
    QModelIndex selectedIndex(int column) const;

    std::vector<Column> columns_;
    QAbstractItemModel* model_ = nullptr;
    int rowHeight_ = 0;
    std::function<void()> changed_;
};

}  // namespace vnl::surface
