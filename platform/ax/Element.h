#pragma once
// One accessible element of another application: a window, a control, a
// container, a table row.
//
// Every read can fail (the element went away, the application does not
// answer, the attribute is not supported, the request's deadline passed):
// failures come back as std::nullopt, an empty Value or false, never as an
// exception. Elements belong to the thread of the Accessibility that made
// them: use and destroy them there.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ax/Geometry.h"
#include "platform/ax/Role.h"

namespace vnl::ax {

class Element;
using ElementPtr = std::shared_ptr<Element>;
using ElementList = std::vector<ElementPtr>;

// An element's value: nothing, a number (sliders, check boxes and radio
// buttons as 0 or 1) or a text (text fields, labels).
using Value = std::variant<std::monostate, double, std::string>;

class Element {
  public:
    // What a search looks at for every element it passes, read together.
    struct Basics {
        Role role = Role::Unknown;
        Subrole subrole = Subrole::None;
        std::string identifier;  // empty when the element has none
        bool operator==(const Basics&) const = default;
    };

    virtual ~Element() = default;

    virtual std::optional<Basics> basics() = 0;
    virtual std::optional<ElementList> children() = 0;
    // nullptr for a top-level element or when it cannot be read.
    virtual ElementPtr parent() = 0;

    // A window's title; for other elements their label.
    virtual std::optional<std::string> title() = 0;
    virtual std::optional<std::string> description() = 0;
    virtual Value value() = 0;
    // The value as the application words it (a timecode, "50 %").
    virtual std::optional<std::string> valueDescription() = 0;

    virtual std::optional<Point> position() = 0;
    virtual std::optional<Size> size() = 0;

    // Tables: the selected rows, each a Row element whose children are its
    // cells, in column order.
    virtual std::optional<ElementList> selectedRows() = 0;
    // Rows: the row's position in its table.
    virtual std::optional<long> rowIndex() = 0;

    // Replaces an editable text.
    virtual bool setValue(std::string_view text) = 0;
    // Commits an edited text as the Return key would; true when there is
    // nothing to commit.
    virtual bool confirm() = 0;
    // The element's default action (press a button, select a radio button).
    virtual bool press() = 0;
    // Windows: brings the window to the front of its application and gives
    // it the focus.
    virtual bool raise() = 0;
};

}  // namespace vnl::ax
