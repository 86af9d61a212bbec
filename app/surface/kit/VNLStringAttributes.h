#pragma once
// The twelve ready-made text styles of styled rows (the keyset summary):
// Helvetica 12 in plain, bold and oblique, each in black, red, green and blue.
// Every set clips text that does not fit: no wrapping, no ellipsis.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <array>

class QPainter;

namespace vnl::surface {

struct TextAttributeSet {
    QFont font;
    QColor color;

    // Draws `text` on one line from the left of `frame`, centred vertically,
    // cut off at the frame's edge.
    void draw(QPainter& painter, const QRectF& frame, const QString& text) const;
};

class VNLStringAttributes {
  public:
    enum class Color { Black, Red, Green, Blue };
    enum class Style { Plain, Bold, Oblique };

    VNLStringAttributes();

    // The one shared instance, made on first use and never changed.
    static const VNLStringAttributes& defaultAttributes();

    const TextAttributeSet& attributes(Color color, Style style) const;

    const TextAttributeSet& helvetica12() const { return attributes(Color::Black, Style::Plain); }
    const TextAttributeSet& helvetica12Bold() const {
        return attributes(Color::Black, Style::Bold);
    }
    const TextAttributeSet& helvetica12Oblique() const {
        return attributes(Color::Black, Style::Oblique);
    }
    const TextAttributeSet& helvetica12Red() const { return attributes(Color::Red, Style::Plain); }
    const TextAttributeSet& helvetica12BoldRed() const {
        return attributes(Color::Red, Style::Bold);
    }
    const TextAttributeSet& helvetica12ObliqueRed() const {
        return attributes(Color::Red, Style::Oblique);
    }
    const TextAttributeSet& helvetica12Green() const {
        return attributes(Color::Green, Style::Plain);
    }
    const TextAttributeSet& helvetica12BoldGreen() const {
        return attributes(Color::Green, Style::Bold);
    }
    const TextAttributeSet& helvetica12ObliqueGreen() const {
        return attributes(Color::Green, Style::Oblique);
    }
    const TextAttributeSet& helvetica12Blue() const {
        return attributes(Color::Blue, Style::Plain);
    }
    const TextAttributeSet& helvetica12BoldBlue() const {
        return attributes(Color::Blue, Style::Bold);
    }
    const TextAttributeSet& helvetica12ObliqueBlue() const {
        return attributes(Color::Blue, Style::Oblique);
    }

  private:
    static constexpr std::size_t kColors = 4;
    static constexpr std::size_t kStyles = 3;
    std::array<std::array<TextAttributeSet, kStyles>, kColors> sets_;
};

}  // namespace vnl::surface
