/*
 * Turns a template holding @LAUNCHER@ into a desktop entry. execValue quotes a program path by the
 * desktop-entry rules. write reads the template, replaces the first placeholder with that value,
 * writes a hidden ".<name>.new" file beside the entry and renames it over the entry. On any
 * failure the temporary file is removed and a message returned.
 */
#include "app/shell/install/DesktopEntryTemplate.h"

#include <fstream>
#include <sstream>

namespace vnl::shell {

namespace {

namespace fs = std::filesystem;

// Only its first occurrence is replaced, since write does one find and one replace.
constexpr char kPlaceholder[] = "@LAUNCHER@";
// A template above 64 KiB is refused as not being an entry template.
constexpr std::size_t kMaxTemplateSize = 64 * 1024;

}  // namespace

std::optional<std::string> DesktopEntryTemplate::execValue(const std::string& program) {
    // A line break would end the Exec line, so such a path cannot be expressed at all.
    if (program.find_first_of("\n\r") != std::string::npos) {
        return std::nullopt;
    }
    // A quoted argument escapes " ` $ and the backslash; the value as a whole
    // then doubles every backslash, and a literal % is written %%.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    std::string value;
    // Example: /x/$y becomes "/x/\$y" after the first pass and "/x/\\$y" here; /x/50% becomes
    // "/x/50%%".
    for (char c : quoted) {
        if (c == '\\') {
            value += "\\\\";
        } else if (c == '%') {
            value += "%%";
        } else {
            value += c;
        }
    }
    return value;
}

std::optional<std::string> DesktopEntryTemplate::write(const fs::path& entryTemplate,
                                                       const fs::path& program,
                                                       const fs::path& entry) {
    std::ifstream in(entryTemplate);
    std::ostringstream text;
    text << in.rdbuf();
    std::string contents = text.str();
    const std::size_t placeholder = contents.find(kPlaceholder);
    // All three are checked after the read, so a missing file, an oversized one or one without the
    // placeholder give the same message.
    if (!in || contents.size() > kMaxTemplateSize || placeholder == std::string::npos) {
        return entryTemplate.string() + " is missing or not an entry template";
    }
    const std::optional<std::string> exec = execValue(program.string());
    if (!exec) {
        return program.string() + " cannot be named in a desktop entry";
    }
    contents.replace(placeholder, std::string(kPlaceholder).size(), *exec);
    std::error_code error;
    // Its error is not acted on; a folder that could not be made shows up as the write below
    // failing.
    fs::create_directories(entry.parent_path(), error);
    // Example: ".../autostart/X.desktop" is first written as ".../autostart/.X.desktop.new", in
    // the same folder, so the rename replaces the entry in one step.
    const fs::path written = entry.parent_path() / ("." + entry.filename().string() + ".new");
    {
        // The block closes the stream before the rename.
        std::ofstream out(written, std::ios::trunc);
        out << contents;
        out.flush();
        if (!out) {
            fs::remove(written, error);
            return "cannot write " + written.string();
        }
    }
    fs::rename(written, entry, error);
    if (error) {
        std::error_code ignored;
        fs::remove(written, ignored);
        return "cannot put " + entry.string() + " in place: " + error.message();
    }
    return std::nullopt;
}

}  // namespace vnl::shell
