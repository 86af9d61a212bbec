// The 64-colour palette, the font names the surface uses, the twelve text
// attribute sets and the port field that reports every key.

#include <QPainter>
#include <QTest>

#include "app/surface/kit/FontCatalog.h"
#include "app/surface/kit/VNLStringAttributes.h"
#include "app/surface/kit/VNLUpdateOnKeyDownTextField.h"
#include "app/surface/kit/VNL_6BitColorUtilities.h"
#include "tests/app/surface/kit/QtTestEnvironment.h"

namespace vnl::surface {
namespace {

// Checks that the palette is one shared instance, that index and six-bit code convert both ways at
// sampled rows, and then how lookups behave outside the 64 entries.
TEST(PaletteTest, OrderAndMappings) {
    const auto& palette = VNL_6BitColorUtilities::sharedUtilities();
    EXPECT_EQ(&palette, &VNL_6BitColorUtilities::sharedUtilities());
    // Each row is checked in both directions, so at these points sixBitColorAtIndex and
    // indexFor6BitColor stay inverse to each other.
    const std::pair<std::uint64_t, std::uint8_t> rows[] = {
        {0, 0x30}, {15, 0x3F}, {16, 0x20}, {48, 0x00}, {51, 0x03}, {60, 0x0C}, {63, 0x0F}};
    for (const auto& [index, code] : rows) {
        EXPECT_EQ(palette.sixBitColorAtIndex(index), code) << index;
        EXPECT_EQ(palette.indexFor6BitColor(code), index) << index;
    }
    // The set ends with 64 members only if no two of the indices 0 to 63 share a code.
    std::set<std::uint8_t> codes;
    for (std::uint64_t i = 0; i < 64; ++i) {
        codes.insert(palette.sixBitColorAtIndex(i));
    }
    EXPECT_EQ(codes.size(), 64u);
    // Codes above 0x3F map back to index 0. Index 64, one past the end, gives index 0's code 0x30,
    // and colour lookups past the end also fall back to index 0.
    EXPECT_EQ(palette.indexFor6BitColor(0x40), 0u);
    EXPECT_EQ(palette.indexFor6BitColor(0xFF), 0u);
    EXPECT_EQ(palette.sixBitColorAtIndex(64), 0x30);
    EXPECT_EQ(palette.nsColorAtIndex(100), palette.nsColorAtIndex(0));
    // Channels here are divided by 256, not 255, so a channel of 255 becomes 255/256 rather than
    // 1.0.
    EXPECT_EQ(palette.nsColorAtIndex(5), QColor::fromRgbF(255.0f / 256, 85.0f / 256, 85.0f / 256));
}

// One mixed colour must reduce to code 0x23. Then every code from 0 to 0x3F must come back
// unchanged after colorFromSixBitColor followed by sixBitColorFromColor.
TEST(PaletteTest, ColourConversions) {
    EXPECT_EQ(VNL_6BitColorUtilities::sixBitColorFromColor(QColor::fromRgbF(0.5f, 0.16f, 1.0f)),
              0x23);
    for (int code = 0; code <= 0x3F; ++code) {
        const QColor colour =
            VNL_6BitColorUtilities::colorFromSixBitColor(static_cast<std::uint8_t>(code));
        EXPECT_EQ(VNL_6BitColorUtilities::sixBitColorFromColor(colour), code);
    }
    // A code above 0x3F still yields a valid colour, not an invalid QColor.
    EXPECT_TRUE(VNL_6BitColorUtilities::colorFromSixBitColor(0xFF).isValid());
}

// QFontInfo reports the face actually matched, so these checks show which installed DejaVu face
// each surface name resolves to. Sizes are pixel sizes, and a size of 0 falls back to
// kDefaultPixelSize.
TEST(FontCatalogTest, SurfaceNamesMapToInstalledFacesInPixels) {
    const QFont monaco = FontCatalog::font("Monaco", 13);
    EXPECT_TRUE(QFontInfo(monaco).fixedPitch());
    EXPECT_EQ(QFontInfo(monaco).family(), "DejaVu Sans Mono");
    EXPECT_EQ(monaco.pixelSize(), 13);
    EXPECT_EQ(FontCatalog::font("Monaco", 0).pixelSize(), FontCatalog::kDefaultPixelSize);
    EXPECT_EQ(QFontInfo(FontCatalog::font("Helvetica", 12)).family(), "DejaVu Sans");
    EXPECT_TRUE(QFontInfo(FontCatalog::font("Helvetica-Bold", 12)).bold());
    EXPECT_TRUE(QFontInfo(FontCatalog::font("Helvetica-Oblique", 12)).italic());
    EXPECT_EQ(QFontInfo(FontCatalog::font("Lucida Grande", 12)).family(), "DejaVu Sans");
}

TEST(StringAttributesTest, TwelveSetsThatClip) {
    const auto& attributes = VNLStringAttributes::defaultAttributes();
    // Both calls must return the same object, so the twelve sets are built once and shared.
    EXPECT_EQ(&attributes, &VNLStringAttributes::defaultAttributes());
    EXPECT_EQ(attributes.helvetica12BoldRed().color, QColor(Qt::red));
    EXPECT_TRUE(attributes.helvetica12BoldRed().font.bold());
    EXPECT_TRUE(attributes.helvetica12ObliqueBlue().font.italic());
    EXPECT_EQ(attributes.helvetica12Green().color, QColor(Qt::green));
    EXPECT_EQ(attributes.helvetica12().font.pixelSize(), 12);

    // The drawing rectangle is 30 pixels wide on a 60-pixel canvas. The run of full-block glyphs
    // is wider than that, so it must be clipped at x 30: x 15 is inked black and x 40 stays white.
    QImage canvas(60, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    attributes.helvetica12Bold().draw(
        painter, QRectF(0, 0, 30, 20),
        QStringLiteral("\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"));
    painter.end();
    EXPECT_EQ(canvas.pixelColor(15, 10), QColor(Qt::black));
    EXPECT_EQ(canvas.pixelColor(40, 10), QColor(Qt::white));
}

TEST(PortFieldTest, EveryKeyAndEveryOtherEditReachesTheControllerOnce) {
    VNLUpdateOnKeyDownTextField field;
    int told = 0;
    QString textWhenTold;
    // The callback records the text at the moment it is told, so the check after "23" shows the
    // field's text changes before the controller hears of it.
    field.setMainController([&] {
        ++told;
        textWhenTold = field.text();
    });
    QTest::keyClicks(&field, "23");
    EXPECT_EQ(told, 2);
    EXPECT_EQ(textWhenTold, "23");
    // Left changes no text but still counts as a key, so it notifies as well.
    QTest::keyClick(&field, Qt::Key_Left);
    EXPECT_EQ(told, 3);
    field.insert("4");  // as a paste does
    EXPECT_EQ(told, 4);
    // Text set by the program itself does not notify, so the count stays at 4.
    field.setText("7");  // the program's own change
    EXPECT_EQ(told, 4);
}

}  // namespace
}  // namespace vnl::surface
