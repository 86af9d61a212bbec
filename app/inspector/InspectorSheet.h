#pragma once
// One picture per editor view of the inspector: the panel on each of the
// view's tabs, left to right, so a person sees every pane at once (and tests
// compare them with references). Shows each editor view and tab in turn and
// leaves the last one shown.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace vnl::inspector {

class InspectorController;

class InspectorSheet {
  public:
    struct Sheet {
        std::string name;  // "button", "lcd-display", ...
        QImage picture;
    };

    // The editor views by control type, with their names (type 12 shares the
    // button's view and has no sheet of its own).
    struct Editor {
        std::int64_t type;
        const char* name;
    };
    static const std::vector<Editor>& editors();

    static std::vector<Sheet> render(InspectorController& inspector);
};

}  // namespace vnl::inspector
