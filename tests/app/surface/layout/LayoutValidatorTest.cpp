// Checking layouts against the surface's hardware layout without a display:
// addresses that do not exist or are shown twice, views outside the window,
// frames that do not divide into cells, pictures that do not resolve, and
// the messages that name file and view.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/model/Tessel_Constant_Server.h"
#include "app/surface/layout/LayoutReader.h"
#include "app/surface/layout/LayoutValidator.h"
#include "platform/plist/Xml.h"

namespace vnl::surface {
namespace {

// The fixture supplies the constant server for address lookups, an info dictionary holding only
// the jog-shuttle picture-button description, and the picture names the resolver accepts. b_off
// and b_on have no _Slt partner, and the dark-finish case depends on that.
class LayoutValidatorTest : public ::testing::Test {
  protected:
    app::Tessel_Constant_Server server;
    plist::Dict info;
    std::set<std::string> images = {"a_off",     "a_on",      "a_off_Slt", "a_on_Slt", "b_off",
                                    "b_on",      "Body",      "jog_0",     "jog_1",    "jog_2",
                                    "jog_0_Slt", "jog_1_Slt", "jog_2_Slt"};

    // Builds the info dictionary from XML, so the description found under the class name plus
    // "Info" lists three pictures that all resolve and have _Slt partners.
    void SetUp() override {
        const auto parsed = plist::readXml(
            "<plist><dict><key>JogShuttleControlInfo</key><dict>"
            "<key>ControlTag</key><integer>16</integer>"
            "<key>ImageList</key><array><string>jog_0</string><string>jog_1</string>"
            "<string>jog_2</string></array>"
            "<key>PathList</key><array><array/><array/><array/></array></dict></dict></plist>");
        info = *parsed.value().dict();
    }

    // Places the given views in a window of the given size with a Body background, then validates
    // it. A layout that fails to read records a failure and returns a single "unreadable" entry,
    // so the callers' size checks fail too.
    std::vector<std::string> problems(const std::string& views,
                                      const std::string& size = "{400, 300}") {
        const auto result = LayoutReader::read(
            "Test",
            "<plist><dict><key>WindowClass</key><string>VNLWindow</string>"
            "<key>ContentSize</key><string>" +
                size +
                "</string>"
                "<key>Background</key><dict><key>Image</key><string>Body</string></dict>"
                "<key>Views</key><array>" +
                views + "</array></dict></plist>");
        EXPECT_TRUE(result.ok()) << result.error;
        if (!result.ok()) {
            return {"unreadable"};
        }
        // The resolver captures this and reads images at call time, so erasing a name before
        // calling problems (as ChecksTheWindowItself does) changes what resolves.
        LayoutValidator validator(server, info, [this](std::string_view name) {
            return images.contains(std::string(name));
        });
        return validator.validate(*result.layout);
    }
};

// Builds a view dict with Class, Tag, Frame and Grid; extra is inserted raw before the closing tag
// for optional keys.
std::string matrix(const std::string& cls, int tag, const std::string& frame,
                   const std::string& grid, const std::string& extra = "") {
    return "<dict><key>Class</key><string>" + cls + "</string><key>Tag</key><integer>" +
           std::to_string(tag) + "</integer><key>Frame</key><string>" + frame +
           "</string><key>Grid</key><string>" + grid + "</string>" + extra + "</dict>";
}

// The sound layout uses one view of each kind checked: picture matrix, tagged matrix, jog shuttle,
// two-line LCD and a radio button with Group/Control. It must report nothing.
TEST_F(LayoutValidatorTest, SoundLayoutHasNoProblems) {
    const auto found =
        problems(matrix("TesselMatrix", 0, "{{0, 0}, {200, 28}}", "{1, 5}",
                        "<key>Image</key><string>a_off</string><key>AlternateImage</"
                        "key><string>a_on</string>") +
                 matrix("VNLMatrix", 2, "{{0, 40}, {80, 28}}", "{1, 2}",
                        "<key>CellTags</key><string>0 6</string>") +
                 "<dict><key>Class</key><string>TesselJogShuttleControl</string>"
                 "<key>Frame</key><string>{{200, 100}, {100, 100}}</string></dict>"
                 "<dict><key>Class</key><string>VNLLCDDisplay2Line2</string>"
                 "<key>Frame</key><string>{{0, 200}, {100, 18}}</string></dict>"
                 "<dict><key>Class</key><string>VNL_RadioController</string><key>Views</key><array>"
                 "<dict><key>Class</key><string>VNL_RadioControl</string><key>Group</"
                 "key><integer>8</integer>"
                 "<key>Control</key><integer>8</integer><key>Frame</key><string>{{0, 240}, {36, "
                 "22}}</string></dict>"
                 "</array></dict>");
    // gtest evaluates the streamed message only when the expectation fails, and found is non-empty
    // then, so front() never reads an empty vector.
    EXPECT_TRUE(found.empty()) << found.front();
}

TEST_F(LayoutValidatorTest, NamesEveryProblemWithFileAndView) {
    struct Case {
        std::string views;
        std::string expected;
    };
    // Worked cases: a frame from x 390 that is 20 wide ends at 410, past the 400-wide window; 50
    // does not divide into 3 cells; the sixth cell of a {1, 6} grid is on-screen control 0/5,
    // which has no data address; and two tag-0 views both claim data control 0/0.
    const Case cases[] = {
        {matrix("NoSuchMatrix", 0, "{{0, 0}, {10, 10}}", "{1, 1}"),
         "Test.plist: view 1 (NoSuchMatrix, tag 0): unknown class"},
        {matrix("VNLMatrix", 0, "{{390, 0}, {20, 10}}", "{1, 1}"),
         "Test.plist: view 1 (VNLMatrix, tag 0): lies outside the window"},
        {matrix("VNLMatrix", 0, "{{0, 0}, {50, 10}}", "{1, 3}"),
         "view 1 (VNLMatrix, tag 0): frame does not divide into whole cells"},
        {matrix("VNLMatrix", 0, "{{0, 0}, {60, 10}}", "{1, 6}"),
         "on-screen control 0/5 has no data address"},
        {matrix("VNLMatrix", 0, "{{0, 0}, {10, 10}}", "{1, 1}") +
             matrix("VNLMatrix", 0, "{{0, 20}, {10, 10}}", "{1, 1}"),
         "view 2 (VNLMatrix, tag 0): claims data control 0/0, already shown by Test.plist: view 1"},
        {matrix("VNLMatrix", 13, "{{0, 0}, {10, 10}}", "{1, 1}") +
             matrix("VNLMatrix", 48, "{{0, 20}, {10, 10}}", "{1, 1}",
                    "<key>CellTags</key><string>0</string>"),
         ""},
        {matrix("TesselMatrix", 0, "{{0, 0}, {10, 10}}", "{1, 1}",
                "<key>Image</key><string>b_off</string>"),
         "image \"b_off\" has no dark finish"},
        {matrix("VNLMatrix", 0, "{{0, 0}, {10, 10}}", "{1, 1}",
                "<key>Image</key><string>c</string>"),
         "image \"c\" does not resolve"},
        {matrix("VNLMatrix", 0, "{{0, 0}, {10, 10}}", "{1, 1}",
                "<key>SelectedCellTag</key><integer>3</integer>"),
         "SelectedCellTag names no cell"},
        {"<dict><key>Class</key><string>VStickControl</string>"
         "<key>Frame</key><string>{{0, 0}, {10, 10}}</string></dict>",
         "no picture-button description \"VStickControlInfo\""},
        {"<dict><key>Class</key><string>VNLDisplay</string><key>Tag</key><integer>9</integer>"
         "<key>Frame</key><string>{{0, 0}, {10, 10}}</string></dict>",
         "data display 0/9 does not exist"},
        {"<dict><key>Class</key><string>VNL_RadioController</string><key>Views</key><array>" +
             matrix("VNLMatrix", 0, "{{0, 0}, {10, 10}}", "{1, 1}") + "</array></dict>",
         "view 2 (VNLMatrix, tag 0): a radio controller holds buttons only"},
        {matrix("VNLMatrix", 0, "{{0, 0}, {10, 10}}", "{1, 1}",
                "<key>Outlet</key><string>m</string>") +
             matrix("VNLMatrix", 1, "{{0, 20}, {10, 10}}", "{1, 1}",
                    "<key>Outlet</key><string>m</string>"),
         "outlet \"m\" is used twice"},
    };
    for (const Case& c : cases) {
        const auto found = problems(c.views);
        // An empty expectation marks a layout that must produce no problem at all.
        if (c.expected.empty()) {
            // Groups 13 and 48 both reach data group 9 index 0 and 5 index 0:
            // distinct data addresses.
            EXPECT_TRUE(found.empty()) << found.front();
            continue;
        }
        // Exactly one problem is required, so a case cannot pass while also producing other
        // messages.
        ASSERT_EQ(found.size(), 1u) << c.expected << (found.empty() ? "" : "\n" + found.front());
        EXPECT_NE(found.front().find(c.expected), std::string::npos) << found.front();
    }
}

// With the background picture removed and no views, the only problem is the background itself. Its
// message names the file but no view.
TEST_F(LayoutValidatorTest, ChecksTheWindowItself) {
    images.erase("Body");
    const auto found = problems("");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front(), "Test.plist: background image \"Body\" does not resolve");
}

}  // namespace
}  // namespace vnl::surface
