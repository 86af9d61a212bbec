#pragma once
// An element of MemoryAccessibility's tree: tests set its attributes, hang
// children below it, make single calls fail or take time, and read back what
// was done to it.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ax/Element.h"
#include "platform/ax/MemorySession.h"

namespace vnl::ax {

class MemoryElement : public Element, public std::enable_shared_from_this<MemoryElement> {
  public:
    // The calls a test can make fail.
    enum class Call {
        Basics,
        Children,
        Parent,
        Title,
        Description,
        Value,
        ValueDescription,
        Position,
        Size,
        SelectedRows,
        RowIndex,
        SetValue,
        Confirm,
        Press,
        Raise,
    };

    struct Attributes {
        Subrole subrole = Subrole::None;
        std::optional<std::string> title;
        std::optional<std::string> description;
        ax::Value value;
        std::optional<std::string> valueDescription;
        std::optional<Point> position;
        std::optional<ax::Size> size;
        ElementList selectedRows;
        std::optional<long> rowIndex;
    };

    // What was done to the element.
    struct Record {
        int presses = 0;
        int confirms = 0;
        int raises = 0;
        std::vector<std::string> valuesSet;
    };

    MemoryElement(std::shared_ptr<MemorySession> session, Role role, std::string identifier);

    // Appends a child and returns it.
    std::shared_ptr<MemoryElement> add(Role role, std::string identifier = {});
    // Appends an element made elsewhere (a row shared with a table's selection).
    void adopt(const std::shared_ptr<MemoryElement>& child);

    Attributes attributes;
    Record record;
    void fail(Call call) { failing_.insert(call); }
    // Every call on this element moves the session's clock on by this much
    // first, as an application that is slow to answer would.
    void setDelay(std::chrono::steady_clock::duration delay) { delay_ = delay; }

    std::optional<Basics> basics() override;
    std::optional<ElementList> children() override;
    ElementPtr parent() override;
    std::optional<std::string> title() override;
    std::optional<std::string> description() override;
    ax::Value value() override;
    std::optional<std::string> valueDescription() override;
    std::optional<Point> position() override;
    std::optional<ax::Size> size() override;
    std::optional<ElementList> selectedRows() override;
    std::optional<long> rowIndex() override;
    bool setValue(std::string_view text) override;
    bool confirm() override;
    bool press() override;
    bool raise() override;

  private:
    // False when the call is made to fail or the deadline has passed.
    bool answers(Call call);

    std::shared_ptr<MemorySession> session_;
    Role role_;
    std::string identifier_;
    std::weak_ptr<MemoryElement> parent_;
    std::vector<std::shared_ptr<MemoryElement>> children_;
    std::set<Call> failing_;
    std::chrono::steady_clock::duration delay_{};
};

}  // namespace vnl::ax
