#pragma once
// What the surface tests share: the source tree's paths, the application's
// information dictionary with the kit sheet's test picture button, and one set
// of surface resources that also finds the fixture layouts.

#include <QString>
#include <cstdlib>
#include <string>

#include "app/model/TesselLayoutTables.h"
#include "app/model/Tessel_Constant_Server.h"
#include "app/resources/AppInfo.h"
#include "app/surface/builder/SurfaceContext.h"
#include "app/surface/builder/SurfaceResources.h"
#include "tests/app/surface/kit/QtTestEnvironment.h"

namespace vnl::surface::test {

inline std::string sourcePath(const std::string& relative) {
    const char* root = std::getenv("VNL_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

inline std::string binaryPath(const std::string& relative) {
    const char* root = std::getenv("VNL_BINARY_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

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
    const auto table = app::tessel::controlTable(address.group);
    return address.index >= 0 && static_cast<std::size_t>(address.index) < table.size()
               ? table[static_cast<std::size_t>(address.index)].name
               : std::string();
}

// The resources, the layout service and a context over them.
struct SurfaceFixture {
    SurfaceResources resources{
        kitSheetInfo(), {QString::fromStdString(sourcePath("tests/fixtures/surface/layouts"))}};
    app::Tessel_Constant_Server server;
    SurfaceContext context{resources.images(), server, resources.info(), tesselControlName};
};

}  // namespace vnl::surface::test
