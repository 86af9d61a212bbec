/*
 * Defines the constant table of known view classes at compile time. Each entry starts from base
 * and is shaped by small constexpr helpers that return a modified copy and compose by nesting.
 * Immediately invoked lambdas set fields that no helper covers. findViewClass searches the table
 * by exact name and returns a pointer into static storage, valid for the whole program.
 * allViewClasses exposes the same storage as a span, and litCellTag maps a control number to a
 * cell tag under a CellRule.
 */
#include "app/surface/layout/ViewClass.h"

#include <array>

namespace vnl::surface {

namespace {

using R = ViewRole;
using W = KitWidget;

// Every other helper starts here, so fields not set by a helper keep ViewClass's default values.
constexpr ViewClass base(std::string_view name, ViewRole role, KitWidget widget) {
    ViewClass c;
    c.name = name;
    c.role = role;
    c.widget = widget;
    return c;
}

// Control matrices use the standard set-up by default; withoutSetUp clears it for the
// variable-size and LCD-key classes.
constexpr ViewClass controlMatrix(std::string_view name, CellRule rule = CellRule::Identity) {
    ViewClass c = base(name, R::ControlMatrix, W::CellMatrix);
    c.rule = rule;
    c.standardSetUp = true;
    return c;
}

// Taking a pointer to a bool member lets one constexpr helper set any flag. Nesting it sets
// several, as for VNLWhiteTextLayerSelectMatrix.
constexpr ViewClass with(ViewClass c, bool ViewClass::*flag) {
    c.*flag = true;
    return c;
}

constexpr ViewClass withoutSetUp(ViewClass c) {
    c.standardSetUp = false;
    return c;
}

constexpr ViewClass selector(std::string_view name, KitWidget widget) {
    return base(name, R::Selector, widget);
}

constexpr ViewClass displayMatrix(std::string_view name) {
    ViewClass c = base(name, R::DisplayMatrix, W::CellMatrix);
    c.standardSetUp = true;
    return c;
}

constexpr ViewClass button(std::string_view name, ViewRole role, bool managed) {
    ViewClass c = base(name, role, W::ImageStateButton);
    c.managed = managed;
    return c;
}

// Sets LCD colours on a class. kyBank is chosen by the caller instead of being always set.
constexpr ViewClass lcdKeys(ViewClass c, bool kyBank) {
    c.lcdColours = true;
    c.kyBank = kyBank;
    return c;
}

// infoKey names the information-dictionary entry that PictureButtonDescription::read looks up.
// Several classes may share one entry, as both jog-shuttle classes do.
constexpr ViewClass picture(std::string_view name, std::string_view infoKey) {
    ViewClass c = base(name, R::PictureButton, W::PictureButton);
    c.infoKey = infoKey;
    return c;
}

// finishPictures is true only for five colour lists. A four-list ring gets false, and a five-list
// ring still skips the dark lookup in the validator because its colourLists is not zero.
constexpr ViewClass ring(std::string_view name, int trackball, int lists) {
    ViewClass c = picture(name, "TrackballRingControlInfo");
    c.trackballNumber = trackball;
    c.colourLists = lists;
    c.finishPictures = lists == 5;
    return c;
}

constexpr ViewClass lcdLine(std::string_view name, int display, int line) {
    ViewClass c = base(name, R::DisplayView, W::DisplayView);
    c.displaySource = DisplaySource::LcdLine;
    c.lcdDisplay = display;
    c.lcdLine = line;
    return c;
}

constexpr ViewClass plain(std::string_view name, KitWidget widget, bool managed = false) {
    ViewClass c = base(name, R::Plain, widget);
    c.managed = managed;
    return c;
}

// findViewClass returns the first entry with a matching name, so an entry added later under an
// existing name would never be found.
constexpr auto kClasses = std::to_array<ViewClass>({
    // Control-group matrices.
    controlMatrix("VNLMatrix"),
    with(controlMatrix("TesselMatrix"), &ViewClass::finishPictures),
    with(controlMatrix("TesselHideableMatrix"), &ViewClass::hideOnSilver),
    with(controlMatrix("VNLMatrixWithWhiteText"), &ViewClass::whiteTitles),
    with(withoutSetUp(controlMatrix("TesselVariableSizeMatrix")), &ViewClass::hasLineCount),
    controlMatrix("VNLChannelMatrix", CellRule::Mod8),
    controlMatrix("VNLLCDButtonControlMatrix", CellRule::Mod8),
    with(controlMatrix("TesselChannelMatrix", CellRule::Mod8), &ViewClass::finishPictures),
    lcdKeys(withoutSetUp(controlMatrix("TesselLCDButtonChannelMatrix", CellRule::Mod8)), true),
    lcdKeys(withoutSetUp(controlMatrix("TesselKyLCDButtonMatrix", CellRule::Mod24)), true),
    controlMatrix("TesselKyParamButtonMatrix", CellRule::Mod5),
    controlMatrix("TesselKyActionButtonMatrix", CellRule::Mod4),

    // Matrices that pick layers, banks, colours or nothing addressable.
    with(selector("VNLWhiteTextMatrix", W::CellMatrix), &ViewClass::whiteTitles),
    // The layer selectors and the plain buttons take the finish's pictures too,
    // so that no silver key is left on a dark unit.
    with(selector("VNLLayerSelectMatrix", W::LayerSelectMatrix), &ViewClass::finishPictures),
    with(with(selector("VNLWhiteTextLayerSelectMatrix", W::LayerSelectMatrix),
              &ViewClass::whiteTitles),
         &ViewClass::finishPictures),
    selector("VNLBankSelectMatrix", W::BankSelectMatrix),
    selector("VNLBankTextMatrix", W::BankTextMatrix),
    selector("ColorCellMatrix", W::ColorCellMatrix),

    // Display matrices.
    with(displayMatrix("VNLDisplayMatrix"), &ViewClass::leadingSpace),
    with(displayMatrix("VNLWhiteTextDisplayMatrix"), &ViewClass::whiteTitles),
    [] {
        // The lambda is invoked at once, so its result is an ordinary constant element. It sets
        // onGlass and displayType, which no helper covers.
        ViewClass c =
            with(displayMatrix("VNL_Lantern_TesselKy_LCD_Display"), &ViewClass::leadingSpace);
        c.onGlass = true;
        c.displayType = ViewClass::kTesselKyLcdDisplayType;
        return c;
    }(),
    [] {
        ViewClass c = displayMatrix("TesselButtonDisplayMatrix");
        c.displayType = ViewClass::kLcdButtonDisplayType;
        return c;
    }(),

    // Single buttons. Only direct kinds of the plain button are switched by a
    // radio controller; the LCD and display buttons follow notifications.
    with(button("VNL_RadioControl", R::ControlButton, true), &ViewClass::finishPictures),
    lcdKeys(button("TesselLCDChannelRadioButton", R::ControlButton, false), false),
    lcdKeys(button("TesselKyLCDButtonRadioButton", R::ControlButton, false), true),
    button("TesselButtonDisplayRadioControl", R::DisplayButton, false),
    with(button("TesselKyButtonDisplayRadioControl", R::DisplayButton, false), &ViewClass::kyBank),
    with(plain("VNLWhiteTextButton", W::ImageStateButton, true), &ViewClass::whiteTitles),
    with(plain("Button", W::ImageStateButton, true), &ViewClass::finishPictures),
    plain("GroupSelectorButton", W::GroupSelectorButton, true),

    // Picture buttons.
    picture("VNLMultiStateButton", "VNLMultiStateButton"),
    picture("JogShuttleControl", "JogShuttleControlInfo"),
    with(picture("TesselJogShuttleControl", "JogShuttleControlInfo"), &ViewClass::finishPictures),
    picture("VStickControl", "VStickControlInfo"),
    picture("JoystickControl", "JoystickControlInfo"),
    ring("TrackballRingControl", 0, 4),
    ring("TrackballRingControl2", 1, 4),
    ring("TrackballRingControl3", 2, 4),
    ring("TrackballRingControl4", 3, 4),
    ring("TesselTrackballRingControl", 0, 5),
    ring("TesselTrackballRingControl2", 1, 5),
    ring("TesselTrackballRingControl3", 2, 5),

    // Display views.
    base("VNLDisplay", R::DisplayView, W::DisplayView),
    lcdLine("VNLLCDDisplay1Line1", 0, 0),
    lcdLine("VNLLCDDisplay1Line2", 0, 1),
    lcdLine("VNLLCDDisplay2Line1", 1, 0),
    lcdLine("VNLLCDDisplay2Line2", 1, 1),
    lcdLine("VNLLCDDisplay3Line1", 2, 0),
    lcdLine("VNLLCDDisplay3Line2", 2, 1),
    [] {
        ViewClass c = base("VNLTimecodeDisplay", R::DisplayView, W::DisplayView);
        c.displaySource = DisplaySource::Timecode;
        return c;
    }(),

    base("VNL_RadioController", R::RadioController, W::RadioController),
    plain("Label", W::Label),
    plain("TextField", W::TextField),
    plain("ImageView", W::ImageView),
});

}  // namespace

// Example: Mod8 maps control 13 to cell 5 and Mod24 maps 30 to 6. Identity returns the control
// unchanged. Because % truncates in C++, a negative control gives a negative or zero tag.
std::int64_t litCellTag(CellRule rule, std::int64_t control) {
    switch (rule) {
        case CellRule::Mod8:
            return control % 8;
        case CellRule::Mod24:
            return control % 24;
        case CellRule::Mod5:
            return control % 5;
        case CellRule::Mod4:
            return control % 4;
        case CellRule::Identity:
            break;
    }
    return control;
}

// Linear, case-sensitive exact comparison. Returns nullptr when no class matches, which the
// validator reports as an unknown class.
const ViewClass* findViewClass(std::string_view name) {
    for (const ViewClass& c : kClasses) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

// The span refers to the static table, so it stays valid for the life of the program.
std::span<const ViewClass> allViewClasses() {
    return kClasses;
}

}  // namespace vnl::surface
