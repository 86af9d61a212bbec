/*
 * Loads the embedded information dictionary once and gives every caller the same instance. Reading
 * goes file, then XML parse, then a root-dictionary check, and any failure logs its cause and
 * yields an empty dictionary.
 */
#include "app/resources/AppInfo.h"

#include <QFile>

#include "platform/log/Log.h"
#include "platform/plist/Xml.h"

namespace vnl::app {

const plist::Dict& AppInfo::dictionary() {
    // A function-local static is built on the first call, and that build is thread-safe. A failed
    // read stays empty for the life of the process.
    static const plist::Dict info = readDictionary(":/Info.plist");
    return info;
}

plist::Dict AppInfo::readDictionary(const char* path) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
        log::error("cannot open %s: %s", path, file.errorString().toUtf8().constData());
        return {};
    }
    const QByteArray bytes = file.readAll();
    auto parsed = plist::readXml(std::string_view(bytes.constData(), bytes.size()));
    if (!parsed) {
        log::error("%s: line %d: %s", path, parsed.error().line, parsed.error().reason.c_str());
        return {};
    }
    const plist::Dict* root = parsed.value().dict();
    if (!root) {
        log::error("%s: the root is not a dictionary", path);
        return {};
    }
    return *root;
}

}  // namespace vnl::app
