// Window layouts as text: the compact geometry forms, what the reader takes
// from a view, how repeats expand, and the refusals that name file and view.

#include <gtest/gtest.h>

#include <string>

#include "app/surface/layout/LayoutReader.h"

namespace vnl::surface {
namespace {

// Negative origins are accepted, as in {-4, 0}, but sizes are not. Each bad rectangle fails for a
// different reason: a missing height, a flat list, a negative width, trailing text, a size beyond
// the accepted range, and a non-number.
TEST(LayoutGeometryTest, ParsesExactFormsOnly) {
    EXPECT_EQ(parseLayoutRect("{{40, 62}, {180, 26}}"), (LayoutRect{{40, 62}, {180, 26}}));
    EXPECT_EQ(parseLayoutRect("{{-4,0},{1,1}}"), (LayoutRect{{-4, 0}, {1, 1}}));
    EXPECT_EQ(parseLayoutSize("{1180, 540}"), (LayoutSize{1180, 540}));
    EXPECT_EQ(parseLayoutGrid("{4, 3}"), (LayoutGrid{4, 3}));
    // A repeat holds a count and a step. {24, {38, 0}} means 24 copies, each 38 units to the right
    // of the previous one.
    const auto repeat = parseLayoutRepeat("{24, {38, 0}}");
    ASSERT_TRUE(repeat);
    EXPECT_EQ(repeat->count, 24);
    EXPECT_EQ(repeat->step, (LayoutPoint{38, 0}));
    // Tag lists are separated by spaces only. The comma-separated form below is refused.
    EXPECT_EQ(parseLayoutTagList("0 6"), (std::vector<std::int64_t>{0, 6}));

    for (const char* bad : {"{{40, 62}, {180}}", "{40, 62, 180, 26}", "{{1, 2}, {-3, 4}}",
                            "{{1, 2}, {3, 4}} x", "{{1, 2}, {3, 999999}}", "{{a, 2}, {3, 4}}"}) {
        EXPECT_FALSE(parseLayoutRect(bad)) << bad;
    }
    // A grid or repeat with a zero count is refused, so an empty matrix or an empty expansion
    // never reaches the builder.
    EXPECT_FALSE(parseLayoutGrid("{0, 3}"));
    EXPECT_FALSE(parseLayoutRepeat("{0, {1, 1}}"));
    EXPECT_FALSE(parseLayoutTagList("0, 6"));
}

// Wraps raw view <dict> elements in the smallest window plist the reader accepts: WindowClass,
// ContentSize and the Views array.
std::string layoutWith(const std::string& views) {
    return "<plist version=\"1.0\"><dict>"
           "<key>WindowClass</key><string>VNLWindow</string>"
           "<key>ContentSize</key><string>{400, 300}</string>"
           "<key>Views</key><array>" +
           views + "</array></dict></plist>";
}

// One view carries every view key at once. CellImages strings split on the space into off/on
// pairs, so the second entry becomes {"b_off", "b_on"}.
TEST(LayoutReaderTest, ReadsAViewWithAllItsKeys) {
    const auto result = LayoutReader::read(
        "Test", layoutWith("<dict><key>Class</key><string>TesselMatrix</string>"
                           "<key>Tag</key><integer>2</integer>"
                           "<key>Frame</key><string>{{260, 40}, {72, 26}}</string>"
                           "<key>Grid</key><string>{1, 2}</string>"
                           "<key>CellTags</key><string>0 6</string>"
                           "<key>Titles</key><array><string>W1</string></array>"
                           "<key>CellImages</key><array><string>a_off a_on</string>"
                           "<string>b_off b_on</string></array>"
                           "<key>Transparent</key><true/>"
                           "<key>Caption</key><string>W</string>"
                           "<key>Legends</key><array><string>1</string><string>7</string></array>"
                           "<key>Action</key><string>handleVNLControl:</string>"
                           "<key>Outlet</key><string>w</string>"
                           "<key>SelectedCellTag</key><integer>6</integer></dict>"));
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.layout->views.size(), 1u);
    const ViewSpec& view = result.layout->views[0];
    EXPECT_EQ(view.className, "TesselMatrix");
    EXPECT_EQ(view.tag, 2);
    EXPECT_EQ(view.frame, (LayoutRect{{260, 40}, {72, 26}}));
    EXPECT_EQ(view.cellTags, (std::vector<std::int64_t>{0, 6}));
    EXPECT_EQ(view.titles, std::vector<std::string>{"W1"});
    EXPECT_EQ(view.cellImages[1], (std::pair<std::string, std::string>{"b_off", "b_on"}));
    EXPECT_TRUE(view.transparent);
    EXPECT_EQ(view.caption, "W");
    EXPECT_EQ(view.legends, (std::vector<std::string>{"1", "7"}));
    EXPECT_EQ(view.action, "handleVNLControl:");
    EXPECT_EQ(view.selectedCellTag, 6);
    EXPECT_EQ(result.layout->contentSize, (LayoutSize{400, 300}));
}

// Without CellTags, the cells are tagged in row-major order from 0. A {2, 3} grid has 6 cells,
// tagged 0 to 5.
TEST(LayoutReaderTest, GridCellsDefaultToRowMajorTags) {
    const auto result =
        LayoutReader::read("Test", layoutWith("<dict><key>Class</key><string>VNLMatrix</string>"
                                              "<key>Grid</key><string>{2, 3}</string></dict>"));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.layout->views[0].cellTags, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5}));
}

// One button description with Repeat {8, {40, 0}} expands into 8 buttons. Each tag is Group in the
// high byte and Control plus the copy index in the low byte: 46 is 0x2E, so the tags run from
// 0x2E00 to 0x2E07. The last origin x is 10 + 7 * 40 = 290. The outlet's %d takes the copy index
// plus one, giving encoder8. The first button is document number 2, after its controller's number
// 1, matching the numbering in error messages.
TEST(LayoutReaderTest, RepeatedButtonsCountTheirControlsAndOutlets) {
    const auto result = LayoutReader::read(
        "Test",
        layoutWith("<dict><key>Class</key><string>VNL_RadioController</string>"
                   "<key>Views</key><array>"
                   "<dict><key>Class</key><string>VNL_RadioControl</string>"
                   "<key>Group</key><integer>46</integer><key>Control</key><integer>0</integer>"
                   "<key>Frame</key><string>{{10, 20}, {30, 30}}</string>"
                   "<key>Repeat</key><string>{8, {40, 0}}</string>"
                   "<key>Outlet</key><string>encoder%d</string></dict>"
                   "</array></dict>"));
    ASSERT_TRUE(result.ok()) << result.error;
    const auto& buttons = result.layout->views[0].views;
    ASSERT_EQ(buttons.size(), 8u);
    EXPECT_EQ(buttons[0].tag, 0x2E00);
    EXPECT_EQ(buttons[7].tag, 0x2E07);
    EXPECT_EQ(buttons[7].frame.origin, (LayoutPoint{290, 20}));
    EXPECT_EQ(buttons[7].outlet, "encoder8");
    EXPECT_EQ(buttons[7].copy, 7);
    EXPECT_EQ(buttons[0].documentNumber, 2);
}

// Each expected message is matched as a substring. The first two show the full prefix: the file
// name with .plist added, the 1-based view number, and the class and tag. Control 250 repeated 8
// times would reach 257, and a {40, 40} grid has 1600 cells, so both go past their limits.
TEST(LayoutReaderTest, RefusesWhatTheBuilderCouldNotHonour) {
    struct Case {
        std::string view;
        std::string message;
    };
    const Case cases[] = {
        {"<dict><key>Class</key><string>VNLMatrix</string><key>Tag</key><integer>2</integer>"
         "<key>Spacing</key><string>{2, 2}</string></dict>",
         "Test.plist: view 1 (VNLMatrix, tag 2): unknown key \"Spacing\""},
        {"<dict><key>Class</key><string>VNLMatrix</string>"
         "<key>Frame</key><string>{{1, 2}, {3}}</string></dict>",
         "Test.plist: view 1 (VNLMatrix): Frame is not \"{{x, y}, {w, h}}\""},
        {"<dict><key>Class</key><string>VNLMatrix</string><key>Grid</key><string>{1, 3}</string>"
         "<key>CellTags</key><string>0 1</string></dict>",
         "CellTags must list 3 integers"},
        {"<dict><key>Class</key><string>VNL_RadioControl</string><key>Tag</key><integer>1</integer>"
         "<key>Group</key><integer>8</integer><key>Control</key><integer>8</integer></dict>",
         "both Tag and Group/Control"},
        {"<dict><key>Class</key><string>VNL_RadioControl</string>"
         "<key>Group</key><integer>8</integer><key>Control</key><integer>256</integer></dict>",
         "Control 0 to 255"},
        {"<dict><key>Class</key><string>VNL_RadioControl</string>"
         "<key>Group</key><integer>8</integer><key>Control</key><integer>250</integer>"
         "<key>Repeat</key><string>{8, {1, 0}}</string></dict>",
         "Repeat runs the control past 255"},
        {"<dict><key>Class</key><string>VNL_RadioControl</string>"
         "<key>Legends</key><array><string>a</string><string>b</string></array></dict>",
         "at most one legend per cell"},
        {"<dict><key>Tag</key><integer>1</integer></dict>", "view 1: Class is missing"},
        {"<string>x</string>", "view 1: not a dictionary"},
        {"<dict><key>Class</key><string>VNLMatrix</string><key>Grid</key><string>{40, "
         "40}</string></dict>",
         "at most 1024 cells"},
    };
    for (const Case& c : cases) {
        const auto result = LayoutReader::read("Test", layoutWith(c.view));
        // ASSERT stops the whole loop at the first case that is accepted, and prints the view text
        // that got through.
        ASSERT_FALSE(result.ok()) << c.view;
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
}

// Window-level refusals: unparseable XML reports file and line, and a non-dictionary root, a
// missing ContentSize and a non-string Title each get an exact message.
TEST(LayoutReaderTest, RefusesBrokenWindows) {
    EXPECT_NE(LayoutReader::read("W", "<plist><dict>").error.find("W.plist: line"),
              std::string::npos);
    EXPECT_EQ(LayoutReader::read("W", "<plist version=\"1.0\"><array/></plist>").error,
              "W.plist: the root is not a dictionary");
    const auto noSize =
        LayoutReader::read("W",
                           "<plist><dict><key>WindowClass</key><string>VNLWindow</string>"
                           "<key>Views</key><array/></dict></plist>");
    EXPECT_EQ(noSize.error, "W.plist: ContentSize is missing or not \"{w, h}\"");
    const auto numberTitle =
        LayoutReader::read("W",
                           "<plist><dict><key>WindowClass</key><string>VNLWindow</string>"
                           "<key>Title</key><integer>7</integer></dict></plist>");
    EXPECT_EQ(numberTitle.error, "W.plist: Title is not a string");
}

}  // namespace
}  // namespace vnl::surface
