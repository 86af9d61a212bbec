#pragma once
// The multi-colour LCD keys of the expansion units in every palette colour,
// "kdw_lcd_on_<n>" (lit) and "kdw_lcd_off_<n>" (unlit) for palette index n
// 0-63, and the backgrounds of their displays, "LCD_Btn_BG_On" (lit) and
// "LCD_Btn_BG_Off" (black text stays readable on both).

#include "app/surface/kit/ArtPainter.h"

namespace vnl::surface {

class LcdKeyArt : public ArtPainter {
  public:
    // Room for four lines of ten characters, three of eight and two of seven
    // at the sizes the displays use.
    static constexpr QSize kBackgroundSize{48, 34};

    // The lit or unlit display background (ROM icons are drawn on it too).
    static void paintBackground(QPainter& painter, bool on);

    bool covers(std::string_view base) const override;
    std::vector<std::string> names() const override;
    QSize size(std::string_view base) const override;
    void paint(QPainter& painter, std::string_view base, HardwareFinish finish) const override;
};

}  // namespace vnl::surface
