// The main window's shape and moves where they matter, on an X server: the
// frameless window maps shaped by its picture (rounded corners cut out) and a
// drag on the picture moves it there, as xwininfo sees it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/model/Tessel_Constant_Server.h"
#include "app/resources/AppInfo.h"
#include "app/surface/builder/InterfaceLoader.h"
#include "app/surface/builder/SurfaceResources.h"
#include "app/surface/kit/PictureView.h"
#include "app/surface/kit/PictureWindow.h"
#include "tests/fixtures/servers/XvfbServer.h"

namespace vnl::surface {
namespace {

// Keeps only the outlet named hardwareImage. The pointer dynamic_cast yields nullptr for any other
// type, and the test asserts against that.
class PictureOutlet : public InterfaceOwner {
  public:
    void connectOutlet(std::string_view name, QObject& object) override {
        if (name == "hardwareImage") {
            picture = dynamic_cast<PictureView*>(&object);
        }
    }
    PictureView* picture = nullptr;
};

// Runs xwininfo on the window id, waits up to 5 seconds, and returns whatever it printed on
// standard output, which is empty if it could not run.
QString xwininfo(WId window, const QStringList& extra = {}) {
    QProcess process;
    process.start("xwininfo", QStringList{"-id", QString::number(window)} + extra);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the integer after "name:" in an xwininfo report. A missing field gives -1, which fails
// every position and width check below.
int field(const QString& report, const QString& name) {
    const QRegularExpression pattern(QRegularExpression::escape(name) + R"(:\s*(-?\d+))");
    const auto match = pattern.match(report);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TEST(PictureWindowOnXTest, MapsShapedAndMovesWithItsPicture) {
    // Skips rather than fails when the X server or xwininfo is missing.
    if (!test::XvfbServer::available() ||
        QProcess::execute("sh", {"-c", "command -v xwininfo >/dev/null"}) != 0) {
        GTEST_SKIP() << "needs Xvfb and xwininfo";
    }
    test::XvfbServer server;
    ASSERT_FALSE(server.display().empty());
    // mkdtemp replaces the XXXXXX in place inside the string's buffer, so home then holds the real
    // directory name.
    std::string home = (std::filesystem::temp_directory_path() / "vnl-surface-x-XXXXXX").string();
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    // Points the runtime, cache and config directories at the private temporary directory.
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("XDG_CACHE_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // No session bus: the window needs none, and none may be autolaunched on
    // the private display.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    int argc = 1;
    char name[] = "surface-x-test";
    char* argv[] = {name, nullptr};
    {
        QApplication application(argc, argv);
        const std::string fixtures =
            std::string(std::getenv("VNL_SOURCE_DIR")) + "/tests/fixtures/surface/layouts";
        const SurfaceResources resources(app::AppInfo::dictionary(),
                                         {QString::fromStdString(fixtures)});
        app::Tessel_Constant_Server layout;
        // No control-name function is given, unlike in the shared fixture.
        const SurfaceContext context{resources.images(), layout, resources.info(), {}};
        InterfaceLoader loader(context, resources.layouts(), resources.classes());
        PictureOutlet owner;
        auto window = loader.load("KitSheet", owner);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(owner.picture, nullptr);
        window->move(100, 120);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

        // -shape makes xwininfo also report the window's shape, so the line below can tell a
        // shaped window from an unshaped one.
        const QString shaped = xwininfo(window->winId(), {"-shape"});
        EXPECT_EQ(field(shaped, "Absolute upper-left X"), 100) << shaped.toStdString();
        EXPECT_EQ(field(shaped, "Absolute upper-left Y"), 120);
        EXPECT_EQ(field(shaped, "Width"), 520);
        // A window without a shape reports "No window shape defined".
        EXPECT_TRUE(shaped.contains("Window shape extents")) << shaped.toStdString();

        // Drags from (200, 150) in picture coordinates by (30, 40), moving both the real pointer
        // and the synthetic event by the same offset. The window should go from (100, 120) to
        // (130, 160).
        const QPoint grab(200, 150);
        QTest::mousePress(owner.picture, Qt::LeftButton, {}, grab);
        QCursor::setPos(window->mapToGlobal(grab) + QPoint(30, 40));
        QTest::mouseMove(owner.picture, grab + QPoint(30, 40));
        QTest::mouseRelease(owner.picture, Qt::LeftButton, {}, grab + QPoint(30, 40));
        // The move reaches the X server asynchronously, so QTRY_COMPARE polls until the new
        // position is reported.
        QTRY_COMPARE(field(xwininfo(window->winId()), "Absolute upper-left X"), 130);
        EXPECT_EQ(field(xwininfo(window->winId()), "Absolute upper-left Y"), 160);
    }
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace vnl::surface
