/*
 * Resolves layout names to .plist files by searching an ordered folder list, with the built-in
 * resource folder last, and parses them through LayoutReader. Folders added later are searched
 * earlier, so a file in an added folder hides a built-in one of the same name. names lists each
 * name once across all folders, and readAll reads each of them, logging the ones that fail.
 */
#include "app/surface/builder/LayoutLibrary.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <set>

#include "platform/log/Log.h"

namespace vnl::surface {

namespace {

const char* const kBuiltInFolder = ":/layouts";
const char* const kExtension = ".plist";
// Files larger than 1,048,576 bytes are refused before any of them is read.
constexpr qint64 kMaxLayoutBytes = 1024 * 1024;

}  // namespace

LayoutLibrary::LayoutLibrary() : folders_{QString::fromLatin1(kBuiltInFolder)} {}

void LayoutLibrary::addFolder(const QString& folder) {
    // Prepending puts the newest folder first: after adding A and then B, the search order is B,
    // A, built-in.
    folders_.prepend(folder);
}

// The first folder in search order that holds the file wins. An empty result means the file was
// not found or the name contained a slash.
QString LayoutLibrary::pathOf(std::string_view name) const {
    const QString file =
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + kExtension;
    // A name is a file in one of the folders, never a path.
    if (file.contains(QLatin1Char('/'))) {
        return {};
    }
    for (const QString& folder : folders_) {
        const QString path = folder + QLatin1Char('/') + file;
        if (QFile::exists(path)) {
            return path;
        }
    }
    return {};
}

bool LayoutLibrary::contains(std::string_view name) const {
    return !pathOf(name).isEmpty();
}

std::vector<std::string> LayoutLibrary::names() const {
    // A set, so a name present in several folders appears only once and the names come out sorted.
    std::set<std::string> names;
    for (const QString& folder : folders_) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.plist")}, QDir::Files);
        for (const QString& file : files) {
            // Cuts the extension's length off the end of each file name that matched the filter.
            names.insert(file.chopped(static_cast<qsizetype>(strlen(kExtension))).toStdString());
        }
    }
    return {names.begin(), names.end()};
}

LayoutReader::Result LayoutLibrary::read(std::string_view name) const {
    const QString path = pathOf(name);
    QFile file(path);
    // A missing file and one that will not open give the same error.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, std::string(name) + ".plist: no such layout"};
    }
    if (file.size() > kMaxLayoutBytes) {
        return {std::nullopt, std::string(name) + ".plist: larger than a layout can be"};
    }
    const QByteArray bytes = file.readAll();
    return LayoutReader::read(
        name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Each name goes through read, so it resolves to the file in the earliest folder, the same one
// pathOf picks.
std::vector<WindowLayout> LayoutLibrary::readAll() const {
    std::vector<WindowLayout> layouts;
    for (const std::string& name : names()) {
        auto result = read(name);
        if (result.ok()) {
            layouts.push_back(std::move(*result.layout));
        } else {
            log::error("%s", result.error.c_str());
        }
    }
    return layouts;
}

}  // namespace vnl::surface
