/*
 * Builds the text every layout message uses to name a view: the file and the document number, then
 * any class, tag and copy in parentheses.
 */
#include "app/surface/layout/WindowLayout.h"

namespace vnl::surface {

std::string describeView(const WindowLayout& layout, const ViewSpec& view) {
    std::string text = layout.name + ".plist: view " + std::to_string(view.documentNumber);
    std::string detail = view.className;
    if (view.tag) {
        detail += (detail.empty() ? "tag " : ", tag ") + std::to_string(*view.tag);
    }
    if (view.copy > 0) {
        // Copy 0 adds nothing, and copy 1 reads "copy 2".
        detail += (detail.empty() ? "copy " : ", copy ") + std::to_string(view.copy + 1);
    }
    if (!detail.empty()) {
        text += " (" + detail + ")";
    }
    return text;
}

}  // namespace vnl::surface
