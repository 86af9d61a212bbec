/*
 * The constructor vets the code, then reads the file through readCapped and the XML reader, both
 * size-capped, and keeps the root only if it is a dictionary. CopyStringForKey then answers from
 * that table; any failure on the way leaves no table.
 */
#include "VNLCommon/CLanguageSupport.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/log/Log.h"
#include "platform/plist/Xml.h"
#include "platform/prefs/XdgFolders.h"

namespace {

// Twice this, 30 characters, is the most of a rejected code that the warning prints.
constexpr std::size_t kMaxCodeLength = 15;
// A table of window titles; anything larger is not a language file.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;
// A dictionary of strings.
constexpr int kMaxDepth = 4;

std::optional<std::string> readCapped(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes;
    bytes.resize(kMaxFileBytes + 1);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    // One byte more than the cap is asked for, so a file of exactly 1048576 bytes is kept and a
    // longer one is refused instead of being cut short.
    if (bytes.size() > kMaxFileBytes)
        return std::nullopt;
    return bytes;
}

}  // namespace

bool CLanguageSupport::IsLanguageCode(std::string_view code) {
    if (code.empty() || code.size() > kMaxCodeLength ||
        !std::isalpha(static_cast<unsigned char>(code.front()))) {
        return false;
    }
    for (char c : code) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    }
    return true;
}

std::string CLanguageSupport::SupportFolder() {
    const std::string data = vnl::prefs::XdgFolders::dataHome();
    // An empty data home gives an empty folder, and the constructor then looks for no file.
    return data.empty() ? data : data + "/Varnel/";
}

CLanguageSupport::CLanguageSupport(std::string_view languageCode) : languageCode_(languageCode) {
    if (!IsLanguageCode(languageCode)) {
        // The view need not end in a zero byte, so its length is passed to %.*s.
        vnl::log::warning("language strings: \"%.*s\" is not a language code; titles stay English",
                          static_cast<int>(std::min(languageCode.size(), kMaxCodeLength * 2)),
                          languageCode.data());
        return;
    }
    const std::string folder = SupportFolder();
    if (folder.empty())
        return;
    auto bytes = readCapped(folder + languageCode_ + ".plist");
    if (!bytes)
        return;
    auto root = vnl::plist::readXml(*bytes, {.maxBytes = kMaxFileBytes, .maxDepth = kMaxDepth});
    if (root && root.value().dict() != nullptr)
        table_ = *root.value().dict();
}

std::optional<std::string> CLanguageSupport::CopyStringForKey(std::string_view key) const {
    if (!table_)
        return std::string(key);
    if (const std::string* text = table_->string(key))
        return *text;
    return std::nullopt;
}
