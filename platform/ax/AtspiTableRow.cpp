/*
 * Builds a row element from its table, the table's cell interface and a row number. Its children
 * are read cell by cell, and each call first checks the session deadline. Each cell is wrapped by
 * the table element, so the cells share its context.
 */
#include "platform/ax/AtspiTableRow.h"

namespace vnl::ax {

AtspiTableRow::AtspiTableRow(std::shared_ptr<AtspiElement> table, GObjectRef<AtspiTable> cells,
                             gint row)
    : table_(std::move(table)), cells_(std::move(cells)), row_(row) {}

std::optional<Element::Basics> AtspiTableRow::basics() {
    return Basics{Role::Row, Subrole::None, {}};
}

std::optional<ElementList> AtspiTableRow::children() {
    auto& session = *table_->context().session;
    if (!session.ready())
        return std::nullopt;
    GErrorSlot error;
    gint columns = atspi_table_get_n_columns(cells_.get(), error.out());
    if (error.failed() || columns < 0)
        return std::nullopt;
    ElementList list;
    // Any failed cell read gives up on the whole row, so a caller never sees a partial list. A
    // cell that comes back null without an error is skipped, so the list can be shorter than the
    // column count.
    for (gint column = 0; column < columns; ++column) {
        if (!session.ready())
            return std::nullopt;
        GErrorSlot cellError;
        GObjectRef<AtspiAccessible> cell(
            atspi_table_get_accessible_at(cells_.get(), row_, column, cellError.out()));
        if (cellError.failed())
            return std::nullopt;
        if (cell)
            list.push_back(table_->wrap(std::move(cell)));
    }
    return list;
}

}  // namespace vnl::ax
