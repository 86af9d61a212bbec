/*
 * Keeps text as an ordered list of runs, each a string with a colour and a style. plainText joins
 * the run strings in order. toHtml looks up each run's colour and style in the shared default
 * attribute table and writes one styled span per run, all inside a single outer span.
 */
#include "app/shell/summary/AttributedText.h"

namespace vnl::shell {

void AttributedText::append(QString text, surface::VNLStringAttributes::Color color,
                            surface::VNLStringAttributes::Style style) {
    runs_.push_back({std::move(text), color, style});
}

QString AttributedText::plainText() const {
    QString text;
    for (const Run& run : runs_) {
        text += run.text;
    }
    return text;
}

QString AttributedText::toHtml() const {
    const auto& attributes = surface::VNLStringAttributes::defaultAttributes();
    // The outer span's white-space:pre keeps a run's spaces and line breaks as written instead of
    // letting the rich-text renderer collapse or rewrap them.
    QString html = QStringLiteral("<span style=\"white-space:pre\">");
    for (const Run& run : runs_) {
        const surface::TextAttributeSet& set = attributes.attributes(run.color, run.style);
        html += QStringLiteral(
                    "<span style=\"font-family:'%1'; font-size:%2px; font-weight:%3; "
                    "font-style:%4; color:%5\">%6</span>")
                    .arg(set.font.family())
                    .arg(set.font.pixelSize())
                    .arg(set.font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
                    .arg(set.font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
                    .arg(set.color.name())
                    .arg(run.text.toHtmlEscaped());
    }
    return html + QStringLiteral("</span>");
}

}  // namespace vnl::shell
