// The about box's fields from the information dictionary, and application
// icons from desktop entries.

#include <QLabel>
#include <QTemporaryDir>

#include "app/shell/about/VNLAboutBoxController.h"
#include "app/shell/about/VNLIconUtils.h"
#include "platform/workspace/DesktopEntry.h"
#include "tests/app/shell/panels/PanelsFixture.h"

namespace vnl::shell::test {
namespace {

// The version label is "Version " followed by CFBundleVersion from the application's information
// dictionary. find() and string() are dereferenced unchecked, so that key must exist with a string
// value. The interface text is fixed, the window colour is black, and the movie view shows a still
// of kStillWidth by kStillHeight.
TEST(AboutBoxTest, ShowsVersionAndInterfaceOnBlack) {
    VNLAboutBoxController about;
    const plist::Dict& info = app::AppInfo::dictionary();
    EXPECT_EQ(about.versionField()->text(),
              "Version " + QString::fromStdString(*info.find("CFBundleVersion")->string()));
    EXPECT_EQ(about.interfaceField()->text(), "Tessel Ethernet");
    EXPECT_EQ(about.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(about.movieView()->pixmap().size(),
              QSize(VNLAboutBoxController::kStillWidth, VNLAboutBoxController::kStillHeight));
}

// Processing pending events lets the box lay out and paint before the grab. An empty difference
// means the grab matches the "about-box" reference picture within text tolerance.
TEST(AboutBoxTest, Screenshot) {
    VNLAboutBoxController about;
    about.show();
    QCoreApplication::processEvents();
    const std::string difference = surface::test::differenceFromReference(
        about.grab().toImage(), "about-box", surface::test::Tolerance::Text);
    EXPECT_TRUE(difference.empty()) << difference;
}

// Builds a minimal application entry with the id "org.example.editor". An empty icon leaves the
// Icon key out altogether. The parse result is dereferenced unchecked, so this text must always
// parse.
workspace::DesktopEntry entryWithIcon(const std::string& icon) {
    const std::string text = "[Desktop Entry]\nType=Application\nName=Editor\n" +
                             (icon.empty() ? std::string() : "Icon=" + icon + "\n");
    return *workspace::DesktopEntry::parse(text, "org.example.editor");
}

// A 48 by 40 red PNG is written into a temporary folder, so the Icon key can name a real file by
// its absolute path.
TEST(IconUtilsTest, IconsFromTheEntrysIconKey) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QPixmap picture(48, 40);
    picture.fill(Qt::red);
    const QString file = folder.filePath("editor.png");
    ASSERT_TRUE(picture.save(file));
    const VNLIconUtils& icons = VNLIconUtils::defaultIconUtils();

    // A requested 32 by 32 scales the icon to exactly that size.
    EXPECT_EQ(icons.iconForBundle(entryWithIcon(file.toStdString()), 32, 32).size(), QSize(32, 32));
    EXPECT_EQ(icons.iconForBundle(entryWithIcon(file.toStdString()), 0, 32).size(), QSize(48, 40))
        << "a width of 0 keeps the icon's own size";
    // The Icon value names the file without its ".png" extension, and the icon is still found.
    EXPECT_EQ(
        icons.iconForBundle(entryWithIcon(folder.filePath("editor").toStdString()), 16, 16).size(),
        QSize(16, 16))
        << "a file named without extension";
    // A file that does not exist and an entry with no Icon key both give a null pixmap, not a
    // fallback picture.
    EXPECT_TRUE(
        icons.iconForBundle(entryWithIcon(folder.filePath("gone.png").toStdString()), 32, 32)
            .isNull());
    EXPECT_TRUE(icons.iconForBundle(entryWithIcon(""), 32, 32).isNull());
}

}  // namespace
}  // namespace vnl::shell::test
