#pragma once
// What an LCD-button display shows for its display function: a built-in icon
// (its on and off pictures, no title), or the LCD background with a title in
// the fixed-pitch face sized by the text's number of lines. Only the unit's
// own multi-line text and its native-MIDI/emulation label show a title.

#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace vnl::app {
class VNLControl;
}

namespace vnl::surface {

class ImageStateButton;
class MatrixCell;
class CellMatrix;

struct ButtonDisplayContent {
    std::string image;           // shown while off
    std::string alternateImage;  // shown while on (selected)
    QString title;
    std::optional<QFont> font;  // none: the title keeps its face

    // Icon or text, by the function of `display` (none: the background).
    static ButtonDisplayContent of(const app::VNLControl* display);
    // The background with the function's text.
    static ButtonDisplayContent textOf(const app::VNLControl* display);
    // The label of a native-MIDI/emulation function in emulation mode.
    static std::optional<QString> emulationLabel(const app::VNLControl* display);

    static std::string romIconPicture(bool on, std::int64_t icon);
    // The face for a text of `lines` lines (1-4); none for 0 or a count
    // outside the unit's range (a stored keyset may hold one).
    static std::optional<QFont> fontForLines(std::int64_t lines);

    void showOn(ImageStateButton& button) const;
    void showOn(CellMatrix& matrix, MatrixCell& cell) const;
};

}  // namespace vnl::surface
