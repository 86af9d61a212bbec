/*
 * Presents the controller's four-level keyset hierarchy as a Qt item model without storing any
 * nodes. Each index carries its full row path packed into its internal id, so parent and child are
 * found by unpacking, trimming or extending that path. Row counts and cell contents are always
 * asked of the owning controller. reload resets the whole model.
 */
#include "app/shell/summary/KeysetSummaryModel.h"

#include <array>

#include "app/shell/summary/KeysetSummaryController.h"
#include "app/surface/kit/ColumnBrowser.h"

namespace vnl::shell {

namespace {

static_assert(sizeof(quintptr) >= sizeof(std::uint64_t), "a path is packed into 64 bits");

// A path packed into an index's id: its depth, then each column's row in a
// field wide enough for that column (keysets, 4 layers, groups, controls).
constexpr int kDepthBits = 3;
// Depth plus the four row fields take 3 + 24 + 8 + 8 + 16 = 59 bits, so a full path fits in 64.
// The largest rows are 16777215 keysets, 255 layers and groups, and 65535 controls.
constexpr std::array<int, SummaryPath::kColumnCount> kRowBits = {24, 8, 8, 16};

constexpr std::uint64_t mask(int bits) {
    return (std::uint64_t{1} << bits) - 1;
}

// A negative row, or a row too large for its column's field, makes the path unpackable; indexFor
// then returns an invalid index instead of a wrapped id.
bool fits(const SummaryPath& path) {
    for (std::size_t column = 0; column < path.depth(); ++column) {
        if (path.rows[column] < 0 ||
            static_cast<std::uint64_t>(path.rows[column]) > mask(kRowBits[column])) {
            return false;
        }
    }
    return path.depth() <= SummaryPath::kColumnCount;
}

// The depth goes in the low 3 bits, then each row in its field. For example, path {2, 1} packs as
// 2 | 2<<3 | 1<<27 = 134217746.
quintptr pack(const SummaryPath& path) {
    std::uint64_t id = path.depth();
    int shift = kDepthBits;
    for (std::size_t column = 0; column < path.depth(); ++column) {
        id |= static_cast<std::uint64_t>(path.rows[column]) << shift;
        shift += kRowBits[column];
    }
    return static_cast<quintptr>(id);
}

SummaryPath unpack(quintptr packed) {
    const auto id = static_cast<std::uint64_t>(packed);
    SummaryPath path;
    const std::size_t depth = id & mask(kDepthBits);
    int shift = kDepthBits;
    // The column bound keeps a depth field above the column count from reading past the row-width
    // table.
    for (std::size_t column = 0; column < depth && column < SummaryPath::kColumnCount; ++column) {
        path.rows.push_back(static_cast<std::int64_t>((id >> shift) & mask(kRowBits[column])));
        shift += kRowBits[column];
    }
    return path;
}

}  // namespace

KeysetSummaryModel::KeysetSummaryModel(const KeysetSummaryController& owner) : owner_(owner) {}

SummaryPath KeysetSummaryModel::pathOf(const QModelIndex& index) const {
    return index.isValid() ? unpack(index.internalId()) : SummaryPath{};
}

QModelIndex KeysetSummaryModel::indexFor(const SummaryPath& path) const {
    if (path.depth() == 0 || !fits(path)) {
        return {};
    }
    // The index's row is the path's last row, and its column is always 0; the empty path stands
    // for the invalid root index.
    return createIndex(static_cast<int>(path.rows.back()), 0, pack(path));
}

QModelIndex KeysetSummaryModel::index(int row, int column, const QModelIndex& parent) const {
    // Only rows the controller reports get an index, so every packed path points at an existing
    // row.
    if (column != 0 || row < 0 || row >= rowCount(parent)) {
        return {};
    }
    return indexFor(pathOf(parent).child(row));
}

QModelIndex KeysetSummaryModel::parent(const QModelIndex& child) const {
    SummaryPath path = pathOf(child);
    if (path.depth() <= 1) {
        return {};
    }
    path.rows.pop_back();
    return indexFor(path);
}

int KeysetSummaryModel::rowCount(const QModelIndex& parent) const {
    const SummaryPath path = pathOf(parent);
    // A control path, at full depth, has no children. The root path, at depth 0, asks for the
    // keyset column.
    if (path.depth() >= SummaryPath::kColumnCount) {
        return 0;
    }
    return static_cast<int>(owner_.numberOfRowsInColumn(path.depth(), path));
}

int KeysetSummaryModel::columnCount(const QModelIndex&) const {
    return 1;
}

Qt::ItemFlags KeysetSummaryModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // flags and data build a fresh cell on every call, including decoding keyset icon bytes;
    // nothing is cached between queries.
    if (owner_.cellForPath(pathOf(index)).leaf) {
        flags |= Qt::ItemNeverHasChildren;
    }
    return flags;
}

QVariant KeysetSummaryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const SummaryCell cell = owner_.cellForPath(pathOf(index));
    switch (role) {
        case Qt::DisplayRole:
            return cell.title;
        case Qt::DecorationRole:
            return cell.image.isNull() ? QVariant() : QVariant(cell.image);
        case surface::ColumnBrowser::RichTextRole:
            // A null image or empty rich text gives no value, so the view falls back to the plain
            // title with no decoration.
            return cell.richText.isEmpty() ? QVariant() : QVariant(cell.richText);
        default:
            return {};
    }
}

void KeysetSummaryModel::reload() {
    // A reset with nothing in between makes every view drop its indexes and query row counts and
    // cells again.
    beginResetModel();
    endResetModel();
}

}  // namespace vnl::shell
