#pragma once
// The view classes a window layout may name, keyed by the names the surface's
// controllers know them by, with what each one shows and how it behaves. One
// table serves the validator (which addresses a view claims) and the builder
// (which kit widget to make and how to set it up).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vnl::surface {

enum class ViewRole {
    ControlMatrix,    // tag = on-screen group, cell tags = on-screen controls
    DisplayMatrix,    // tag = on-screen display group, cell tags = on-screen displays
    ControlButton,    // tag = (on-screen group << 8) | control
    DisplayButton,    // tag = (on-screen display group << 8) | display
    PictureButton,    // parts of one on-screen group, from a picture-button description
    DisplayView,      // one data display, drawn as a text line
    Selector,         // a matrix whose cells pick something other than a control
    RadioController,  // groups the buttons listed under it
    Plain,            // label, text field, image view, two-state button
};

// Which cell lights for a selected on-screen control (remainder of signed division).
enum class CellRule { Identity, Mod8, Mod24, Mod5, Mod4 };

std::int64_t litCellTag(CellRule rule, std::int64_t control);

// Where a display view finds its data address.
enum class DisplaySource { ByTag, LcdLine, Timecode };

// Widget kinds the kit makes; several classes share one.
enum class KitWidget {
    CellMatrix,
    BankSelectMatrix,
    BankTextMatrix,
    LayerSelectMatrix,
    ColorCellMatrix,
    ImageStateButton,
    GroupSelectorButton,
    PictureButton,
    DisplayView,
    RadioController,
    Label,
    TextField,
    ImageView,
};

struct ViewClass {
    std::string_view name;
    ViewRole role = ViewRole::Plain;
    KitWidget widget = KitWidget::Label;
    CellRule rule = CellRule::Identity;

    // Matrices: run the common set-up when loaded (deselect unless tag 0).
    bool standardSetUp = false;
    bool whiteTitles = false;
    bool leadingSpace = false;  // display matrices: " " before the text
    // Display matrices on the body's dark glass, titled like the display views.
    bool onGlass = false;
    // Pictures follow the hardware finish (matrices, buttons, picture buttons).
    bool finishPictures = false;
    bool hideOnSilver = false;
    bool hasLineCount = false;

    // Buttons switched by their radio controller's value.
    bool managed = false;

    // LCD buttons showing their on and off colours; in banks of 24 on the
    // 24-channel unit.
    bool lcdColours = false;
    bool kyBank = false;

    // Display matrices: the control type of the displays they show.
    std::int64_t displayType = kLcdDisplayType;
    static constexpr std::int64_t kLcdDisplayType = 5;
    static constexpr std::int64_t kTesselKyLcdDisplayType = 11;
    static constexpr std::int64_t kLcdButtonDisplayType = 10;

    // Picture buttons: description key, colour lists of rings (0: none),
    // trackball of a ring (-1: not a ring).
    std::string_view infoKey;
    int colourLists = 0;
    int trackballNumber = -1;

    // Display views.
    DisplaySource displaySource = DisplaySource::ByTag;
    int lcdDisplay = 0;
    int lcdLine = 0;
};

const ViewClass* findViewClass(std::string_view name);
std::span<const ViewClass> allViewClasses();

}  // namespace vnl::surface
