/*
 * Caches the parsed list of one application, keyed by the file's modification time and size. The
 * file is read again when either of these or the application key changes.
 */
#include "app/model/BuiltInCommandFile.h"

#include "platform/log/Log.h"

namespace vnl::app {

BuiltInCommandFile::BuiltInCommandFile(std::filesystem::path file) : file_(std::move(file)) {}

const BuiltInCommandList& BuiltInCommandFile::listFor(const std::string& key) {
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(file_, error);
    const auto size = error ? 0 : std::filesystem::file_size(file_, error);
    // On failure the stamp is dropped, so the next readable version is parsed even if its stamp
    // matches the old one. missingLogged_ clears once the file reads again, so a later loss is
    // logged anew.
    if (error) {
        if (!missingLogged_) {
            log::info("built-in commands: none (%s: %s)", file_.c_str(), error.message().c_str());
            missingLogged_ = true;
        }
        stamp_.reset();
        list_ = {};
        return list_;
    }
    missingLogged_ = false;
    const Stamp now{modified, size};
    if (stamp_ != now || key_ != key) {
        list_ = BuiltInCommandList::read(file_, key);
        stamp_ = now;
        key_ = key;
    }
    return list_;
}

}  // namespace vnl::app
