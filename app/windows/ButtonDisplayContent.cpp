/*
 * Chooses what an LCD-button display shows from its control's action type, and applies that to a
 * button or a matrix cell. of() turns an icon action into its ROM icon's off and on pictures. Any
 * other action, or no control at all, goes to textOf(). textOf() starts from the LCD background
 * pictures and adds a title only when the action's line count maps to a font. emulationLabel()
 * returns the text of a label action that is in emulation mode, and showOn() writes the images,
 * the optional font and the title to the widget.
 */
#include "app/windows/ButtonDisplayContent.h"

#include <array>

#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/TesselHiResLCDButtonDisplayTextAction.h"
#include "app/model/TesselLCDButtonDisplayIconAction.h"
#include "app/model/VNLControl.h"
#include "app/surface/kit/CellMatrix.h"
#include "app/surface/kit/FontCatalog.h"
#include "app/surface/kit/ImageStateButton.h"

namespace vnl::surface {

namespace {

constexpr std::string_view kBackgroundOff = "LCD_Btn_BG_Off";
constexpr std::string_view kBackgroundOn = "LCD_Btn_BG_On";
constexpr std::string_view kIconOn = "tessel_rom_icon_on_";
constexpr std::string_view kIconOff = "tessel_rom_icon_off_";
// Icon numbers below this are written with a leading "0".
constexpr std::int64_t kTwoDigitIcons = 10;
constexpr std::string_view kLcdFace = "Monaco";
// Pixel sizes by line count; one line takes the face's default size.
constexpr std::array<int, 5> kPixelSizeForLines{0, 0, 11, 9, 6};

QString textOfFunction(const app::VNLAction& function) {
    // An action without text gives an empty title.
    return QString::fromStdString(function.text().value_or(""));
}

ButtonDisplayContent background() {
    // Background pictures with an empty title and no font, so showOn leaves the title's face
    // unchanged.
    return {std::string(kBackgroundOff), std::string(kBackgroundOn), {}, std::nullopt};
}

}  // namespace

std::string ButtonDisplayContent::romIconPicture(bool on, std::int64_t icon) {
    // Icons below 10 get a leading zero: the on picture of icon 7 is tessel_rom_icon_on_07, and
    // icon 12 gives tessel_rom_icon_on_12.
    return std::string(on ? kIconOn : kIconOff) + (icon < kTwoDigitIcons ? "0" : "") +
           std::to_string(icon);
}

std::optional<QFont> ButtonDisplayContent::fontForLines(std::int64_t lines) {
    // Rejects 0, negative counts and counts of 5 or more; 3 lines map to 9 pixels and 4 lines to
    // 6.
    if (lines < 1 || lines >= static_cast<std::int64_t>(kPixelSizeForLines.size())) {
        return std::nullopt;
    }
    return FontCatalog::font(kLcdFace, kPixelSizeForLines[static_cast<std::size_t>(lines)]);
}

ButtonDisplayContent ButtonDisplayContent::of(const app::VNLControl* display) {
    const app::VNLAction* function = display ? display->action() : nullptr;
    if (const auto* icon = dynamic_cast<const app::TesselLCDButtonDisplayIconAction*>(function)) {
        return {romIconPicture(false, icon->romIcon()),
                romIconPicture(true, icon->romIcon()),
                {},
                std::nullopt};
    }
    return textOf(display);
}

ButtonDisplayContent ButtonDisplayContent::textOf(const app::VNLControl* display) {
    ButtonDisplayContent content = background();
    const app::VNLAction* function = display ? display->action() : nullptr;
    std::int64_t lines = 0;
    if (const auto* text =
            dynamic_cast<const app::TesselHiResLCDButtonDisplayTextAction*>(function)) {
        lines = text->lineCount();
    } else if (const auto* label =
                   dynamic_cast<const app::TesselButtonDisplayMidiEmulationAction*>(function)) {
        lines = label->getLineCount();
    }
    content.font = fontForLines(lines);
    // function is non-null here, because a null action leaves lines at 0 and so gets no font.
    if (content.font) {
        content.title = textOfFunction(*function);
    }
    return content;
}

std::optional<QString> ButtonDisplayContent::emulationLabel(const app::VNLControl* display) {
    const auto* label = dynamic_cast<const app::TesselButtonDisplayMidiEmulationAction*>(
        display ? display->action() : nullptr);
    // Any other action, or a label in another mode, yields none, and callers then keep the current
    // title.
    if (!label || label->mode() != app::TesselButtonDisplayMidiEmulationAction::kEmulate) {
        return std::nullopt;
    }
    return textOfFunction(*label);
}

void ButtonDisplayContent::showOn(ImageStateButton& button) const {
    button.setImage(image);
    button.setAlternateImage(alternateImage);
    // Without a font the widget keeps its current face. The images and the title are always
    // replaced, even when the title is empty.
    if (font) {
        button.setFont(*font);
    }
    button.setText(title);
}

void ButtonDisplayContent::showOn(CellMatrix& matrix, MatrixCell& cell) const {
    matrix.setCellImages(cell, image, alternateImage);
    if (font) {
        cell.setTitleFont(*font);
    }
    cell.setTitle(title);
}

}  // namespace vnl::surface
