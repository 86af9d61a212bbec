#pragma once
// The command line of surface-shot.

#include <optional>
#include <string>
#include <vector>

namespace vnl::surface::shot {

struct SurfaceShotOptions {
    std::string layout;  // a layout name, or empty with --art / --art-sheet / --inspector
    std::string output;  // PNG file (window, art sheet) or folder (--art, --inspector)
    std::vector<std::string> layoutFolders;
    std::string infoFile;  // extra picture-button descriptions
    bool dark = false;
    bool overlayTags = false;
    bool allArt = false;
    bool artSheet = false;
    bool inspector = false;

    static constexpr const char* kUsage =
        "usage: surface-shot [options] LAYOUT       window of a layout\n"
        "       surface-shot --art FOLDER            every picture, both finishes, one PNG each\n"
        "       surface-shot --art-sheet FILE        every generic picture on one sheet\n"
        "       surface-shot --inspector FOLDER      every inspector pane, by editor view\n"
        "options:\n"
        "  -o FILE               where the window goes (default LAYOUT.png)\n"
        "  --finish silver|dark  hardware finish (default silver)\n"
        "  --overlay tags        write each view's tags over it\n"
        "  --layouts FOLDER      look for layouts here first (repeatable)\n"
        "  --info FILE           add the picture-button descriptions of a property list\n";

    // nullopt (with the reason in `error`) when the line is not understood.
    static std::optional<SurfaceShotOptions> parse(const std::vector<std::string>& arguments,
                                                   std::string& error);
};

}  // namespace vnl::surface::shot
