#pragma once
// What an accessible element is, in the vocabulary the agent's searches use.
// Backends map their toolkit's roles onto these; anything without a
// counterpart is Other.

namespace vnl::ax {

enum class Role {
    Unknown,  // the role could not be read
    Other,    // a role the agent never asks for
    Application,
    Window,
    Button,
    CheckBox,
    RadioButton,
    RadioGroup,  // a container of radio buttons
    TextField,   // single-line editable text, spin boxes included
    StaticText,
    Table,
    Row,
    Cell,
    Group,  // a plain container (panel, filler, grouping)
    SplitGroup,
    ScrollArea,
    LayoutArea,  // a free-form drawing area holding positioned children
    ValueIndicator,
    Slider,
    Toolbar,
    TabGroup,
};

// Refines a role where the agent needs to tell elements apart.
enum class Subrole {
    None,
    SearchField,  // a TextField used for searching
};

// "Button", "TextField" ... for log lines and test output.
const char* toString(Role role);

}  // namespace vnl::ax
