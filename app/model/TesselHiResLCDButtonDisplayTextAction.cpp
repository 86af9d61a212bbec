/*
 * Display text for a high-resolution LCD button. Its line count sets the characters per line. When
 * built from lines, each present line is cut and joined into one text. The archive keeps the line
 * count and characters per line beside the base text, and writeTo puts both back.
 */
#include "app/model/TesselHiResLCDButtonDisplayTextAction.h"

#include <algorithm>

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLText.h"

namespace vnl::app {

using Need = VNLArchiveReader::Need;

std::uint32_t TesselHiResLCDButtonDisplayTextAction::charsPerLineFor(std::uint32_t lineCount) {
    // Indexed by line count: 3 lines give 8 characters. Counts 0, 1 and anything above 4 give 0.
    constexpr std::uint32_t kChars[] = {0, 0, 7, 8, 10};
    return lineCount < std::size(kChars) ? kChars[lineCount] : 0;
}

TesselHiResLCDButtonDisplayTextAction::TesselHiResLCDButtonDisplayTextAction(
    VNLControl* control, std::uint32_t lineCount, const Lines& lines)
    : VNLDisplayTextAction(control, std::nullopt),
      lineCount_(lineCount),
      charsPerLine_(charsPerLineFor(lineCount)) {
    std::string joined;
    // Lines beyond lineCount are ignored, and a lineCount above 4 still stops at the four lines
    // held.
    const std::size_t used = std::min<std::size_t>(lineCount, lines.size());
    for (std::size_t line = 0; line < used; ++line) {
        if (!lines[line])
            continue;  // a missing line adds nothing, not even its line feed
        // Each line is cut to charsPerLine_ before joining, for example 7 at two lines.
        joined += cutToUtf16(*lines[line], charsPerLine_);
        // A line feed follows each present line except the last counted line: two lines "A" and
        // "B" give "A\nB".
        if (line + 1 < lineCount)
            joined += '\n';
    }
    // When no line is present, the text stays as the base constructor left it.
    if (!joined.empty())
        setText(std::move(joined));
}

TesselHiResLCDButtonDisplayTextAction::TesselHiResLCDButtonDisplayTextAction(
    const VNLArchiveReader& archive, VNLControl* control)
    : VNLDisplayTextAction(archive, control),
      lineCount_(archive.uint32(VNL_Key_Display_Line_Count, Need::Required).value_or(0)),
      charsPerLine_(archive.uint32(VNL_Key_Display_Chars_Per_Line, Need::Required).value_or(0)) {}

void TesselHiResLCDButtonDisplayTextAction::writeTo(plist::Dict& dict) const {
    VNLDisplayTextAction::writeTo(dict);
    put(dict, VNL_Key_Display_Line_Count, plist::Value(lineCount_));
    put(dict, VNL_Key_Display_Chars_Per_Line, plist::Value(charsPerLine_));
}

}  // namespace vnl::app
