#pragma once
// The keyset summary's tree for the column browser: keysets, their four
// layers, the control groups and the controls of a group. The model holds no
// copy of the configuration: every count and cell is asked of the summary's
// controller when the browser shows it, so the tree is always the model's.

#include <QAbstractItemModel>

#include "app/shell/summary/SummaryPath.h"

namespace vnl::shell {

class KeysetSummaryController;

class KeysetSummaryModel : public QAbstractItemModel {
  public:
    explicit KeysetSummaryModel(const KeysetSummaryController& owner);

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    SummaryPath pathOf(const QModelIndex& index) const;
    // Every count and cell is read again.
    void reload();

  private:
    QModelIndex indexFor(const SummaryPath& path) const;

    const KeysetSummaryController& owner_;
};

}  // namespace vnl::shell
