/*
 * Turns surface-shot's argument list into options. Each flag that takes a value consumes the next
 * argument, and one bare argument becomes the layout. Anything else is rejected with a reason in
 * error, including a flag given as the last argument. After the loop, exactly one of a layout or a
 * mode flag must be present, and the default output is filled in.
 */
#include "tools/surface-shot/SurfaceShotOptions.h"

namespace vnl::surface::shot {

std::optional<SurfaceShotOptions> SurfaceShotOptions::parse(
    const std::vector<std::string>& arguments, std::string& error) {
    SurfaceShotOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Advances i past the consumed value, so the loop's own increment lands on the argument
        // after it.
        auto value = [&]() -> const std::string& { return arguments[++i]; };
        if ((argument == "-o" || argument == "--art" || argument == "--art-sheet" ||
             argument == "--inspector") &&
            hasValue) {
            // Mode flags accumulate rather than replace, while output takes the value of whichever
            // of these four flags came last.
            options.allArt = options.allArt || argument == "--art";
            options.artSheet = options.artSheet || argument == "--art-sheet";
            options.inspector = options.inspector || argument == "--inspector";
            options.output = value();
        } else if (argument == "--finish" && hasValue) {
            const std::string& finish = value();
            if (finish != "silver" && finish != "dark") {
                error = "--finish takes silver or dark";
                return std::nullopt;
            }
            options.dark = finish == "dark";
        } else if (argument == "--overlay" && hasValue) {
            if (value() != "tags") {
                error = "--overlay takes tags";
                return std::nullopt;
            }
            options.overlayTags = true;
        } else if (argument == "--layouts" && hasValue) {
            options.layoutFolders.push_back(value());
        } else if (argument == "--info" && hasValue) {
            options.infoFile = value();
        } else if (!argument.starts_with("-") && options.layout.empty()) {
            options.layout = argument;
        } else {
            error = "not understood: " + argument;
            return std::nullopt;
        }
    }
    // True on both sides means neither a layout nor a mode was given; false on both means a layout
    // and a mode together. Either case is refused.
    if (options.layout.empty() == !(options.allArt || options.artSheet || options.inspector)) {
        error = "give one layout, or --art, --art-sheet or --inspector";
        return std::nullopt;
    }
    if (!options.layout.empty() && options.output.empty()) {
        options.output = options.layout + ".png";
    }
    return options;
}

}  // namespace vnl::surface::shot
