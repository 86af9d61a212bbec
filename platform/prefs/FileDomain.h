#pragma once
// A preference domain stored as the XML property list
// $XDG_CONFIG_HOME/<domain>.plist (default ~/.config/<domain>.plist), holding
// one dictionary.
//
// Reads go to the file every time, so a reader sees the latest write of any
// process. A missing file reads as an empty domain; a malformed one too, and it
// is logged. Writes replace the file atomically (a temporary file in the same
// folder, written, flushed to disk, renamed over the old one, folder flushed),
// so a reader in another process sees the old or the new domain, never a part.
// Writers are not locked against each other: each domain has one writing
// program (the configuration application).
//
// The location is looked up on every call, so a change of XDG_CONFIG_HOME (as
// tests do) takes effect at once.

#include <memory>

#include "platform/prefs/Domain.h"

namespace vnl::prefs {

class FileDomain : public Domain {
  public:
    // Null (and logged) when name is not a valid domain name: the name becomes
    // part of a path, so only letters, digits, '.', '-' and '_' are taken, it
    // must begin with a letter or digit, hold no "..", and be at most 200
    // characters long.
    static std::unique_ptr<FileDomain> open(std::string_view name);
    static bool isValidName(std::string_view name);

    // $XDG_CONFIG_HOME when set to an absolute path, else $HOME/.config (the
    // home folder from the user database when HOME is unset). Empty when no
    // home folder is known.
    static std::string configDirectory();

    // configDirectory()/<name>.plist
    std::string path() const;

    const std::string& name() const override { return name_; }
    std::optional<plist::Value> value(std::string_view key) const override;
    plist::Dict dictionary() const override;
    // Tells the values in the file's first 64 KiB before it reads the whole
    // file (and tells them again then).
    plist::Dict watchedDictionary(const plist::ValueWatch& watch) const override;
    // Refuses (and logs) when the present file is malformed, so that a file
    // the user may still repair is not replaced by one holding only this key.
    bool setValue(std::string_view key, plist::Value value) override;
    bool setValues(const plist::Dict& values) override;
    bool write(const plist::Dict& all) override;

  private:
    explicit FileDomain(std::string name);

    enum class Load { Missing, Malformed, Ok };
    Load load(plist::Dict& out, const plist::ValueWatch* watch = nullptr) const;

    const std::string name_;
};

}  // namespace vnl::prefs
