/*
 * Builds the inspector's palette: window() turns kWindowLevel into an equal grey in all three
 * channels, and palette() starts from the palette Qt derives from the button and window colours,
 * then overwrites roles in three passes. Active and inactive windows get the same text and
 * selection colours, the disabled group gets the dimmed text, and a last pass gives every group
 * the same backgrounds, links and bevel greys.
 */
#include "app/inspector/InspectorPalette.h"

namespace vnl::inspector {

namespace {

// Bevels and frames: steps of grey around the button colour.
constexpr QColor kLight{0x55, 0x55, 0x55};
constexpr QColor kMidlight{0x40, 0x40, 0x40};
constexpr QColor kMid{0x22, 0x22, 0x22};
constexpr QColor kDark{0x16, 0x16, 0x16};
constexpr QColor kShadow{0x00, 0x00, 0x00};

}  // namespace

// 0.04 of full scale comes to about 10 of 255 per channel, darker than the field and button
// colours drawn on it.
QColor InspectorPalette::window() {
    return QColor::fromRgbF(kWindowLevel, kWindowLevel, kWindowLevel);
}

QPalette InspectorPalette::palette() {
    QPalette colors(kButton, window());
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::WindowText, kText);
        colors.setColor(group, QPalette::Text, kText);
        colors.setColor(group, QPalette::ButtonText, kText);
        colors.setColor(group, QPalette::ToolTipText, kText);
        colors.setColor(group, QPalette::PlaceholderText, kDisabledText);
        colors.setColor(group, QPalette::Highlight, kHighlight);
        colors.setColor(group, QPalette::HighlightedText, kHighlightedText);
    }
    // Every disabled text role takes kDisabledText. The disabled highlight takes the button
    // colour, so a selection in a locked pane shows no blue.
    colors.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledText);
    colors.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    colors.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledText);
    colors.setColor(QPalette::Disabled, QPalette::ToolTipText, kDisabledText);
    colors.setColor(QPalette::Disabled, QPalette::PlaceholderText, kDisabledText);
    colors.setColor(QPalette::Disabled, QPalette::Highlight, kButton);
    colors.setColor(QPalette::Disabled, QPalette::HighlightedText, kDisabledText);
    // This pass runs after the group passes, so these roles look the same whether the window is
    // active or inactive and whether the widget is enabled or disabled.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Window, window());
        colors.setColor(group, QPalette::Base, kField);
        colors.setColor(group, QPalette::AlternateBase, kAlternateField);
        colors.setColor(group, QPalette::Button, kButton);
        colors.setColor(group, QPalette::ToolTipBase, kButton);
        colors.setColor(group, QPalette::BrightText, kHighlightedText);
        colors.setColor(group, QPalette::Link, kLink);
        colors.setColor(group, QPalette::LinkVisited, kLink);
        colors.setColor(group, QPalette::Light, kLight);
        colors.setColor(group, QPalette::Midlight, kMidlight);
        colors.setColor(group, QPalette::Mid, kMid);
        colors.setColor(group, QPalette::Dark, kDark);
        colors.setColor(group, QPalette::Shadow, kShadow);
    }
    return colors;
}

}  // namespace vnl::inspector
