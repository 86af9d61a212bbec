// surface-shot: writes a layout window, every picture, the art sheet or every
// inspector pane to PNG files, so whoever changes a layout, a painter or a
// pane can look at the result.
// Runs headless on Qt's offscreen platform unless a platform is chosen.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "app/inspector/InspectorController.h"
#include "app/inspector/InspectorSheet.h"
#include "app/model/TesselLayoutTables.h"
#include "app/model/Tessel_Constant_Server.h"
#include "app/resources/AppInfo.h"
#include "app/shell/NotificationCenter.h"
#include "app/shell/QtRunLoop.h"
#include "app/surface/builder/InterfaceLoader.h"
#include "app/surface/builder/SurfaceResources.h"
#include "app/surface/kit/ImageName.h"
#include "app/surface/kit/PictureWindow.h"
#include "app/surface/shot/ArtSheet.h"
#include "app/surface/shot/TagOverlay.h"
#include "app/windows/TesselSurfaceController.h"
#include "platform/log/Log.h"
#include "platform/prefs/MemoryDomain.h"
#include "tools/surface-shot/SurfaceShotOptions.h"

namespace {

using namespace vnl;
using namespace vnl::surface;

// A preview answers every action with nothing.
class PreviewOwner : public InterfaceOwner {
  public:
    // Each action is a callable that ignores its object, so controls loaded for a preview can be
    // wired up without doing anything.
    SurfaceView::Action actionNamed(std::string_view) override {
        return [](QObject&) {};
    }
};

// Starts from the application's own dictionary. Each key read from the extra file replaces or adds
// to it, so the file wins on clashes.
plist::Dict infoWith(const std::string& extraFile) {
    plist::Dict info = app::AppInfo::dictionary();
    if (!extraFile.empty()) {
        for (const auto& [key, value] : app::AppInfo::readDictionary(extraFile.c_str())) {
            info.set(key, value);
        }
    }
    return info;
}

// Success prints the written path on standard output and failure goes to standard error, so a
// caller can collect the files written.
bool save(const QImage& image, const QString& path) {
    if (!image.save(path)) {
        std::fprintf(stderr, "surface-shot: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool writeAllArt(const ImageCatalog& images, const QString& folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "surface-shot: cannot make %s\n", qPrintable(folder));
        return false;
    }
    // Each painted name, in each of the two finishes, gives one file named after its
    // finish-specific widget name, rendered at scale 1.0. The first failed write stops the run.
    for (const std::string& base : images.paintedNames(false)) {
        for (const HardwareFinish finish : {HardwareFinish::Silver, HardwareFinish::Dark}) {
            const std::string name = ImageName::widgetName(base, finish);
            if (!save(images.render(name, 1.0),
                      folder + "/" + QString::fromStdString(name) + ".png")) {
                return false;
            }
        }
    }
    return true;
}

// The inspector of a controller that is never started: no model, no driver,
// every pane in its empty state.
bool writeInspector(const plist::Dict& info, const QStringList& layoutFolders,
                    const QString& folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "surface-shot: cannot make %s\n", qPrintable(folder));
        return false;
    }
    // The controller gets its own run loop, notification center and a preference domain named for
    // the tool, all living only for this call.
    shell::QtRunLoop loop(QCoreApplication::instance());
    shell::NotificationCenter notifications;
    prefs::MemoryDomain defaults("surface-shot");
    TesselSurfaceController controller(shell::ShellContext{loop, loop, defaults, notifications},
                                       info, layoutFolders);
    auto panel = inspector::InspectorController::makeInspector(controller, "ExpandersInspector");
    // The panel is shown before its sheets are rendered, and each sheet is written into folder as
    // inspector-<name>.png.
    panel->show();
    for (const auto& sheet :
         inspector::InspectorSheet::render(*inspector::InspectorController::of(panel.get()))) {
        if (!save(sheet.picture,
                  folder + "/inspector-" + QString::fromStdString(sheet.name) + ".png")) {
            return false;
        }
    }
    return true;
}

bool writeWindow(const SurfaceResources& resources, const shot::SurfaceShotOptions& options) {
    app::Tessel_Constant_Server server;
    // The context takes its images and info from the loaded resources, plus a constant server
    // local to this call.
    const SurfaceContext context{resources.images(), server, resources.info(), {}};
    InterfaceLoader loader(context, resources.layouts(), resources.classes());
    PreviewOwner owner;
    auto window = loader.load(options.layout, owner);
    // A null pointer here covers both a failed load and a window that is not a PictureWindow.
    auto* picture = dynamic_cast<PictureWindow*>(window.get());
    if (!picture) {
        std::fprintf(stderr, "surface-shot: cannot build %s (see the log above)\n",
                     options.layout.c_str());
        return false;
    }
    // The finish is applied before grabbing, so the image shows dark or silver as asked. Tags are
    // painted onto the grabbed image, not onto the window.
    picture->applyFinish(options.dark ? HardwareFinish::Dark : HardwareFinish::Silver);
    QImage image = picture->grab().toImage();
    if (options.overlayTags) {
        TagOverlay::paint(image, *picture);
    }
    return save(image, QString::fromStdString(options.output));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    // Options are parsed before QApplication exists, so a bad command line exits with the reason
    // and the usage text before Qt starts.
    const auto options = vnl::surface::shot::SurfaceShotOptions::parse(arguments, error);
    if (!options) {
        std::fprintf(stderr, "surface-shot: %s\n%s", error.c_str(),
                     vnl::surface::shot::SurfaceShotOptions::kUsage);
        return EXIT_FAILURE;
    }
    // An explicitly set QT_QPA_PLATFORM is kept. Otherwise Qt is pointed at its offscreen platform
    // before QApplication reads the setting.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    vnl::log::open("surface-shot");
    QApplication application(argc, argv);
    QStringList folders;
    for (const std::string& folder : options->layoutFolders) {
        folders << QString::fromStdString(folder);
    }
    const plist::Dict info = infoWith(options->infoFile);
    // Resources are built in every mode; the inspector path uses info and folders directly
    // instead.
    const SurfaceResources resources(info, folders);
    bool written = false;
    // Modes are checked inspector first, then art, then art sheet. When several mode flags are
    // given, only the first in this order runs.
    if (options->inspector) {
        written = writeInspector(info, folders, QString::fromStdString(options->output));
    } else if (options->allArt) {
        written = writeAllArt(resources.images(), QString::fromStdString(options->output));
    } else if (options->artSheet) {
        written =
            save(ArtSheet::render(resources.images()), QString::fromStdString(options->output));
    } else {
        written = writeWindow(resources, *options);
    }
    // The exit status is failure when any write failed.
    return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
