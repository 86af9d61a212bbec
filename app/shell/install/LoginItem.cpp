#include "app/shell/install/LoginItem.h"

#include <fstream>
#include <sstream>

#include "app/shell/install/ComponentInstaller.h"
#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

namespace fs = std::filesystem;

constexpr char kPlaceholder[] = "@LAUNCHER@";
constexpr std::size_t kMaxTemplateSize = 64 * 1024;

}  // namespace

std::optional<std::string> LoginItem::execValue(const std::string& program) {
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

std::optional<std::string> LoginItem::enable(const fs::path& entryTemplate,
                                             const fs::path& launcher, const fs::path& entry) {
    std::ifstream in(entryTemplate);
    std::ostringstream text;
    text << in.rdbuf();
    std::string contents = text.str();
    const std::size_t placeholder = contents.find(kPlaceholder);
    if (!in || contents.size() > kMaxTemplateSize || placeholder == std::string::npos) {
        return "cannot register the login item: " + entryTemplate.string() +
               " is missing or not a launcher entry";
    }
    const std::optional<std::string> exec = execValue(launcher.string());
    if (!exec) {
        return "cannot register the login item: " + launcher.string() +
               " cannot be named in a desktop entry";
    }
    contents.replace(placeholder, std::string(kPlaceholder).size(), *exec);
    std::error_code error;
    fs::create_directories(entry.parent_path(), error);
    const fs::path written = entry.parent_path() / ("." + entry.filename().string() + ".new");
    {
        std::ofstream out(written, std::ios::trunc);
        out << contents;
        out.flush();
        if (!out) {
            fs::remove(written, error);
            return "cannot register the login item: cannot write " + written.string();
        }
    }
    fs::rename(written, entry, error);
    if (error) {
        std::error_code ignored;
        fs::remove(written, ignored);
        return "cannot register the login item " + entry.string() + ": " + error.message();
    }
    log::info("login item %s runs %s", entry.c_str(), launcher.c_str());
    return std::nullopt;
}

std::optional<std::string> LoginItem::disable(const fs::path& entry) {
    return ComponentInstaller::remove(entry);
}

}  // namespace vnl::shell
