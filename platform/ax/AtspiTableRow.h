#pragma once
// A selected row of an AT-SPI table (internal to this layer). AT-SPI tables
// have cells but no row objects, so a row is made up from its table and its
// number; its children are the row's cells in column order.

#include <atspi/atspi.h>

#include <memory>

#include "platform/ax/AtspiElement.h"
#include "platform/ax/GObjectRef.h"

namespace vnl::ax {

class AtspiTableRow : public Element {
  public:
    AtspiTableRow(std::shared_ptr<AtspiElement> table, GObjectRef<AtspiTable> cells, gint row);

    std::optional<Basics> basics() override;
    std::optional<ElementList> children() override;
    ElementPtr parent() override { return table_; }
    std::optional<std::string> title() override { return std::nullopt; }
    std::optional<std::string> description() override { return std::nullopt; }
    ax::Value value() override { return {}; }
    std::optional<std::string> valueDescription() override { return std::nullopt; }
    std::optional<Point> position() override { return std::nullopt; }
    std::optional<ax::Size> size() override { return std::nullopt; }
    std::optional<ElementList> selectedRows() override { return std::nullopt; }
    std::optional<long> rowIndex() override { return row_; }
    bool setValue(std::string_view) override { return false; }
    bool confirm() override { return false; }
    bool press() override { return false; }
    bool raise() override { return false; }

  private:
    std::shared_ptr<AtspiElement> table_;
    GObjectRef<AtspiTable> cells_;
    gint row_;
};

}  // namespace vnl::ax
