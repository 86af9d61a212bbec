#pragma once
// The stored MIDI setup: an XML property list holding {"version": 1,
// "devices": [...]} as MidiSetup::archive writes the devices. Replaced atomically
// (temporary file, flushed, renamed), so a crash never leaves half a setup.

#include <string>
#include <string_view>

#include "platform/plist/Value.h"

namespace vnl::midi {

class SetupStore {
  public:
    explicit SetupStore(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // The stored devices; empty when there is no file. A malformed file is
    // logged and reads as empty (the next save replaces it).
    plist::Array load() const;
    // The devices of a stored setup's content, as load() reads the file.
    plist::Array parse(std::string_view content) const;
    // False when nothing was written (logged).
    bool save(const plist::Array& devices) const;

  private:
    std::string path_;
};

}  // namespace vnl::midi
