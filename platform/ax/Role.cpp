#include "platform/ax/Role.h"

namespace vnl::ax {

const char* toString(Role role) {
    switch (role) {
        case Role::Unknown:
            return "Unknown";
        case Role::Other:
            return "Other";
        case Role::Application:
            return "Application";
        case Role::Window:
            return "Window";
        case Role::Button:
            return "Button";
        case Role::CheckBox:
            return "CheckBox";
        case Role::RadioButton:
            return "RadioButton";
        case Role::RadioGroup:
            return "RadioGroup";
        case Role::TextField:
            return "TextField";
        case Role::StaticText:
            return "StaticText";
        case Role::Table:
            return "Table";
        case Role::Row:
            return "Row";
        case Role::Cell:
            return "Cell";
        case Role::Group:
            return "Group";
        case Role::SplitGroup:
            return "SplitGroup";
        case Role::ScrollArea:
            return "ScrollArea";
        case Role::LayoutArea:
            return "LayoutArea";
        case Role::ValueIndicator:
            return "ValueIndicator";
        case Role::Slider:
            return "Slider";
        case Role::Toolbar:
            return "Toolbar";
        case Role::TabGroup:
            return "TabGroup";
    }
    return "Unknown";
}

}  // namespace vnl::ax
