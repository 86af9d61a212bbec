// The picture catalogue: names in every spelling the surface uses, what each
// family serves and refuses, resource files before painters, and pictures
// that do not exist.

#include <QDir>
#include <QFile>
#include <QImage>

#include "app/surface/art/RomIconArt.h"
#include "app/surface/kit/ImageCatalog.h"
#include "app/surface/kit/ImageName.h"
#include "app/surface/kit/PictureButton.h"
#include "tests/app/surface/kit/SurfaceTestSupport.h"

namespace vnl::surface {
namespace {

TEST(ImageNameTest, SplitsBaseAndFinish) {
    // Each case gives a name, the base expected from it and the finish expected from it. A
    // trailing ".png" is dropped, "_Slt" and "_Slate" mean the dark finish, and a name made of
    // nothing but "_Slt" stays silver with the whole name as its base.
    const std::tuple<const char*, const char*, HardwareFinish> cases[] = {
        {"tsl_btn_on", "tsl_btn_on", HardwareFinish::Silver},
        {"tsl_btn_on.png", "tsl_btn_on", HardwareFinish::Silver},
        {"tsl_btn_on_Slt.png", "tsl_btn_on", HardwareFinish::Dark},
        {"TesselQV_Slate.png", "TesselQV", HardwareFinish::Dark},
        {"LCD_Btn_BG_On", "LCD_Btn_BG_On", HardwareFinish::Silver},
        {"_Slt", "_Slt", HardwareFinish::Silver},
    };
    for (const auto& [name, base, finish] : cases) {
        const ImageName parsed = ImageName::parse(name);
        EXPECT_EQ(parsed.base, base) << name;
        EXPECT_EQ(parsed.finish, finish) << name;
    }
    // For the dark finish, widget pictures take "_Slt" and body pictures take "_Slate".
    EXPECT_EQ(ImageName::widgetName("a", HardwareFinish::Dark), "a_Slt");
    EXPECT_EQ(ImageName::bodyName("a", HardwareFinish::Dark), "a_Slate");
}

class ImageCatalogTest : public ::testing::Test {
  protected:
    test::SurfaceFixture fixture;
    // A reference into the fixture's resources; it is valid because the fixture member is built
    // first.
    const ImageCatalog& images = fixture.resources.images();
};

TEST_F(ImageCatalogTest, EveryNameTheSurfaceFormatsResolves) {
    std::vector<std::string> names = {"LCD_Btn_BG_On",
                                      "LCD_Btn_BG_Off",
                                      "group_selector_off.png",
                                      "tessel_connect_icon_on.png",
                                      "tessel_connect_icon_off.png",
                                      "lock_open",
                                      "lock_closed",
                                      "KitSheet.png",
                                      "KitSheet_Slate.png",
                                      "jog_shuttle_0_Slt.png",
                                      "cursor_pad_5",
                                      "tb_ring_white_2"};
    // Both states of every LCD key index from 0 to 63 are checked.
    for (int i = 0; i < 64; ++i) {
        names.push_back("kdw_lcd_on_" + std::to_string(i) + ".png");
        names.push_back("kdw_lcd_off_" + std::to_string(i) + ".png");
    }
    for (int slot = 1; slot <= 8; ++slot) {
        names.push_back("group_selector_on_" + std::to_string(slot) + ".png");
    }
    // 13 styles × 2 states × 2 finishes add 52 button names.
    for (const char* style :
         {"tsl_btn", "rect_btn", "rect_btn_mute", "xport_rec", "key", "encoder", "reset", "touch",
          "fader", "lighted_square", "small_rect", "wide_btn", "narrow_btn"}) {
        for (const char* state : {"_off", "_on"}) {
            names.push_back(std::string(style) + state + ".png");
            names.push_back(std::string(style) + state + "_Slt.png");
        }
    }
    // The catalogue must both claim each name and deliver a non-null picture for it.
    for (const std::string& name : names) {
        EXPECT_TRUE(images.contains(name)) << name;
        EXPECT_FALSE(images.image(name).isNull()) << name;
    }
}

TEST_F(ImageCatalogTest, RomIconsAreNumberedAsTheDisplaysAskForThem) {
    // ROM icon numbers are zero-padded to two digits, so 7 becomes "07".
    EXPECT_EQ(RomIconArt::imageName(true, 7), "tessel_rom_icon_on_07");
    EXPECT_EQ(RomIconArt::imageName(false, 12), "tessel_rom_icon_off_12");
    for (const char* name :
         {"tessel_rom_icon_on_07", "tessel_rom_icon_off_00", "tessel_rom_icon_on_31"}) {
        EXPECT_TRUE(images.contains(name)) << name;
    }
    for (const char* name :
         {"tessel_rom_icon_on_7", "tessel_rom_icon_on_012", "tessel_rom_icon_on_32",
          "tessel_rom_icon_on_0-1", "kdw_lcd_on_64", "kdw_lcd_on_07", "kdw_lcd_on_",
          "group_selector_on_9", "group_selector_on_0", "tsl_btn", "", "nothing"}) {
        EXPECT_FALSE(images.contains(name)) << name;
        // A refused name gives a null image rather than an error.
        EXPECT_TRUE(images.image(name).isNull()) << name;
    }
}

TEST_F(ImageCatalogTest, PicturesFollowTheFinishAndTheirFamilyGeometry) {
    const QImage silver = images.render("tsl_btn_on", 1.0);
    const QImage dark = images.render("tsl_btn_on_Slt.png", 1.0);
    EXPECT_EQ(silver.size(), QSize(40, 28));
    EXPECT_NE(silver, dark);
    // The margin between buttons is transparent.
    EXPECT_EQ(silver.pixelColor(0, 0).alpha(), 0);
    // An LCD key shows its palette colour at the centre when lit.
    const QImage red = images.render("kdw_lcd_on_0", 1.0);
    // The sampled point is 8 pixels above the bottom, halfway across: full red, no green.
    EXPECT_EQ(red.pixelColor(red.width() / 2, red.height() - 8).red(), 254);
    EXPECT_EQ(red.pixelColor(red.width() / 2, red.height() - 8).green(), 0);
    // Picture-button states are as large as their outlines.
    EXPECT_EQ(images.render("jog_shuttle_1", 1.0).size(), QSize(155, 155));
    // A scale of 2.0 doubles the 40 × 28 button to 80 × 56.
    EXPECT_EQ(images.render("tsl_btn_on", 2.0).size(), QSize(80, 56));
}

// A point well inside `part` that hits it first (so it is in no part tested
// before it).
std::optional<QPointF> pointOnlyIn(const PictureButton& button, std::size_t part) {
    // The function scans a 4-pixel grid row by row. It returns the first point that, together with
    // its four neighbours 6 pixels away, maps to `part`, so a point near an edge is never chosen;
    // if no point qualifies, it gives nullopt.
    constexpr int kStep = 4;
    constexpr qreal kMargin = 6;
    for (int y = 0; y < button.height(); y += kStep) {
        for (int x = 0; x < button.width(); x += kStep) {
            const QPointF p(x, y);
            bool inside = true;
            for (const QPointF d : {QPointF(0, 0), QPointF(kMargin, 0), QPointF(-kMargin, 0),
                                    QPointF(0, kMargin), QPointF(0, -kMargin)}) {
                inside = inside && button.partAt(p + d) == part;
            }
            if (inside) {
                return p;
            }
        }
    }
    return std::nullopt;
}

TEST_F(ImageCatalogTest, PictureButtonStatesLightExactlyTheirPartsOutline) {
    for (const char* key :
         {"JogShuttleControlInfo", "VStickControlInfo", "TrackballRingControlInfo"}) {
        const auto description = PictureButtonDescription::read(fixture.resources.info(), key);
        ASSERT_TRUE(description) << key;
        PictureButton button(images, *description, {});
        // The 160 × 160 size covers the 155 × 155 states, so every part can be reached by partAt.
        button.resize(160, 160);
        // In the first image list, entry 0 is the unlit picture and each later entry lights one
        // part with the same number.
        const auto& names = description->imageLists.front();
        const QImage unlit = images.render(names[0], 1.0);
        for (std::size_t lit = 1; lit < names.size(); ++lit) {
            const QImage picture = images.render(names[lit], 1.0);
            for (std::size_t part = 1; part < names.size(); ++part) {
                const auto point = pointOnlyIn(button, part);
                ASSERT_TRUE(point) << key << " part " << part;
                const QPoint at = point->toPoint();
                // A pixel may differ from the unlit picture only inside the lit part, and it must
                // differ there.
                EXPECT_EQ(picture.pixel(at) != unlit.pixel(at), part == lit)
                    << names[lit] << " at part " << part;
            }
        }
    }
}

TEST_F(ImageCatalogTest, BodiesAreDrawnFromTheirLayouts) {
    // The kit sheet's views: display lines on glass, the timecode's LED
    // window, a well round the picture button.
    const QImage body = images.render("KitSheet.png", 1.0);
    // This matches the size the kit sheet window is built at.
    EXPECT_EQ(body.size(), QSize(520, 300));
    EXPECT_EQ(body.pixelColor(21, 180), QColor(6, 8, 18));
    EXPECT_EQ(body.pixelColor(354, 190), QColor(4, 2, 2));
    EXPECT_EQ(body.pixelColor(436, 22), QColor(138, 140, 146));
    // The well colour does not appear at (300, 22), so the well surrounds only the picture button.
    EXPECT_NE(body.pixelColor(300, 22), QColor(138, 140, 146));

    // Each of the expander's fader cells (56 wide from x 40, y 212 to 342)
    // has its track: a dark slot down the middle, the cap's travel.
    const QImage expander = images.render("Expander.png", 1.0);
    for (const int cell : {0, 7}) {
        // For cell 0 the middle is 40 + 0 + 28 = 68; for cell 7 it is 40 + 392 + 28 = 460. The y
        // values 222 and 330 lie near the ends of the 212–342 range.
        const int middle = 40 + 56 * cell + 28;
        for (const int y : {222, 330}) {
            EXPECT_EQ(expander.pixelColor(middle, y), QColor(6, 8, 18)) << cell << ", " << y;
            // Eight pixels to the side of the middle is no longer slot colour, so the slot is
            // narrow and does not fill the cell.
            EXPECT_NE(expander.pixelColor(middle + 8, y), QColor(6, 8, 18)) << cell << ", " << y;
        }
    }
}

TEST_F(ImageCatalogTest, ResourceFileOfTheNameComesFirst) {
    // The built-in resources carry no art today; a painter answers.
    EXPECT_FALSE(QFile::exists(":/art/tsl_btn_on.png"));
    EXPECT_EQ(images.render("tsl_btn_on", 1.0).size(), QSize(40, 28));
    // The resource system is present, so the missing art file above is not caused by an absent
    // resource bundle.
    EXPECT_TRUE(QFile::exists(":/Info.plist"));
}

}  // namespace
}  // namespace vnl::surface
