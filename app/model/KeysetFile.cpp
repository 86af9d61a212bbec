/*
 * Turns outside bytes into a checked keyset dictionary, and writes one back as XML. read takes the
 * size from the file system, loads the bytes and hands them to parse. parse caps the size again,
 * reads the XML with size and depth limits and runs the shape check. Each returns Contents holding
 * either a keyset or a reason for the user, and write hands the whole serialized text to the
 * whole-file writer.
 */
#include "app/model/KeysetFile.h"

#include <fstream>
#include <system_error>

#include "platform/plist/Xml.h"
#include "platform/prefs/WholeFileWriter.h"

namespace vnl::app {

KeysetFile::Contents KeysetFile::parse(std::string_view bytes, const KeysetArchiveCheck& check) {
    // parse also takes bytes that never went through read, such as the clipboard's, so the cap is
    // checked here too; kMaxFileBytes >> 20 gives 16 for the message.
    if (bytes.size() > kMaxFileBytes) {
        return {std::nullopt, "it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB"};
    }
    plist::ReadOptions options;
    options.maxBytes = kMaxFileBytes;
    options.maxDepth = kMaxDepth;
    plist::ReadResult result = plist::readXml(bytes, options);
    if (!result) {
        return {std::nullopt, "it is not a property list (line " +
                                  std::to_string(result.error().line) + ": " +
                                  result.error().reason + ")"};
    }
    // The dictionary is moved out only after the shape check passes, so no unchecked keyset leaves
    // this function.
    if (auto problem = check.problemWith(result.value())) {
        return {std::nullopt, *problem};
    }
    return {*std::move(result).value().dict(), {}};
}

KeysetFile::Contents KeysetFile::read(const std::filesystem::path& file,
                                      const KeysetArchiveCheck& check) {
    std::error_code error;
    // The size comes from the file system first, so an oversized file is refused without being
    // loaded.
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        return {std::nullopt, error.message()};
    }
    if (size > kMaxFileBytes) {
        return {std::nullopt, "it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB"};
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A short read, such as from a file that shrank after its size was taken, makes read() fail,
    // and the string of zero bytes is never parsed.
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return {std::nullopt, "it could not be read"};
    }
    return parse(bytes, check);
}

std::string KeysetFile::serialize(const plist::Dict& keyset) {
    return plist::writeXml(plist::Value(keyset));
}

bool KeysetFile::write(const std::filesystem::path& file, const plist::Dict& keyset,
                       std::string& problem) {
    // The writer returns a reason on failure and none on success.
    if (auto failed = prefs::WholeFileWriter::write(file, serialize(keyset))) {
        problem = *std::move(failed);
        return false;
    }
    return true;
}

}  // namespace vnl::app
