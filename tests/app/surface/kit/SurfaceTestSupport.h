#pragma once
// What the surface tests share: the source tree's paths, the application's
// information dictionary with the kit sheet's test picture button, and one set
// of surface resources that also finds the fixture layouts.

#include <QString>
#include <string>

#include "app/model/TesselLayoutTables.h"
#include "app/model/Tessel_Constant_Server.h"
#include "app/resources/AppInfo.h"
#include "app/surface/builder/SurfaceContext.h"
#include "app/surface/builder/SurfaceResources.h"
#include "tests/app/surface/kit/QtTestEnvironment.h"
#include "tests/support/SourcePaths.h"

namespace vnl::surface::test {

using test_support::binaryPath;
using test_support::sourcePath;

inline plist::Dict kitSheetInfo() {
    plist::Dict info = app::AppInfo::dictionary();
    const plist::Dict fixture = app::AppInfo::readDictionary(
        sourcePath("tests/fixtures/surface/KitSheetInfo.plist").c_str());
    for (const auto& [key, value] : fixture) {
        info.set(key, value);
    }
    return info;
}

inline std::string tesselControlName(app::DataAddress address) {
    return app::tessel::controlName(address.group, address.index);
}

// The resources, the layout service and a context over them.
struct SurfaceFixture {
    SurfaceResources resources{
        kitSheetInfo(), {QString::fromStdString(sourcePath("tests/fixtures/surface/layouts"))}};
    app::Tessel_Constant_Server server;
    SurfaceContext context{resources.images(), server, resources.info(), tesselControlName};
};

}  // namespace vnl::surface::test
