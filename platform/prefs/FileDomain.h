#pragma once
// A preference domain stored as the XML property list
// $XDG_CONFIG_HOME/<domain>.plist (default ~/.config/<domain>.plist), holding
// one dictionary.
//
// A read gives the file as it is at the call, so a reader sees the latest
// write of any process. A domain opened to keep its last reading
// (Memory::LastReading, the writing application's) parses the file once and
// answers from what it parsed for as long as the file's stamp (FileStamp)
// says it is unchanged; when another process has replaced or edited it, the
// next call reads it again. Its writes start from that reading, so a save
// never parses the file it is about to replace. A domain that keeps nothing
// (the driver's and the agent's, which take the whole domain once and build
// on it) reads the file at every call and holds no second copy of a large
// model.
//
// A missing file reads as an empty domain; a malformed one too, and it is
// logged once per version of the file, however often it is read. The
// domain's writer moves a malformed file aside (setAsideUnreadable) under a
// name of its own beside it, "<domain>.damaged-<date>-<time>.plist", never
// over another file; readers only read. Writes
// replace the file atomically (a temporary file in the same folder, written,
// flushed to disk, renamed over the old one, folder flushed), so a reader in
// another process sees the old or the new domain, never a part. A write that
// fails removes its temporary file; one cut short by a kill leaves it, for
// the writer's next start to remove. Writers are
// not locked against each other: each domain has one writing program (the
// configuration application). A write and that removal are (WriteLock), so
// no start removes the temporary file of a write still under way, of
// another copy of the writing program included. Calls are safe from several
// threads.
//
// The location is looked up on every call, so a change of XDG_CONFIG_HOME (as
// tests do) takes effect at once.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/prefs/Domain.h"
#include "platform/prefs/FileStamp.h"

namespace vnl::prefs {

class FileDomain : public Domain {
  public:
    // What the domain holds between calls.
    enum class Memory { None, LastReading };

    // Null (and logged) when name is not a valid domain name: the name becomes
    // part of a path, so only letters, digits, '.', '-' and '_' are taken, it
    // must begin with a letter or digit, hold no "..", and be at most 200
    // characters long.
    static std::unique_ptr<FileDomain> open(std::string_view name, Memory memory = Memory::None);
    static bool isValidName(std::string_view name);

    // $XDG_CONFIG_HOME when set to an absolute path, else $HOME/.config (the
    // home folder from the user database when HOME is unset). Empty when no
    // home folder is known.
    static std::string configDirectory();

    // configDirectory()/<name>.plist
    std::string path() const;

    const std::string& name() const override { return name_; }
    std::string location() const override { return path(); }
    std::optional<plist::Value> value(std::string_view key) const override;
    plist::Dict dictionary() const override;
    // Tells the values in the file's first 64 KiB before it reads the whole
    // file (and tells them again then); a kept reading is told at once.
    plist::Dict watchedDictionary(const plist::ValueWatch& watch) const override;
    // Refuses (and logs) when the present file is malformed, so that a file
    // the user may still repair is not replaced by one holding only this key.
    bool setValue(std::string_view key, plist::Value value) override;
    bool setValues(const plist::Dict& values) override;
    bool write(const plist::Dict& all) override;
    bool unreadable() const override;
    std::optional<std::string> setAsideUnreadable() override;

    // Removes the temporary files that writes of this domain left beside it
    // when their program was killed during the write
    // (".<domain>.plist.XXXXXX", nothing else), logging what went; the
    // number removed. For the writing program at its start, before it
    // writes; while a write of any program is under way it removes nothing.
    std::size_t removeAbandonedWrites();

  private:
    FileDomain(std::string name, Memory memory);
    // The lock its writes and removeAbandonedWrites share (WriteLock).
    std::string lockPath() const;

    enum class Load { Missing, Malformed, Ok };
    // One reading of the file: where, which version, and what it held.
    struct Reading {
        std::string path;
        FileStamp stamp = FileStamp::unknown();
        Load state = Load::Missing;
        plist::Dict values;
    };

    // The reading of the file as it is now: the kept one while the file is
    // unchanged, else a fresh one (kept, or in `fresh` for a domain that
    // keeps nothing). The caller holds mutex_.
    Reading& current(Reading& fresh, const plist::ValueWatch* watch = nullptr) const;
    Load load(const std::string& file, Reading& into, const plist::ValueWatch* watch) const;
    // Writes `all` to the file; the stamp of what was written (unknown when
    // the file was replaced meanwhile), or none when nothing was written.
    std::optional<FileStamp> store(const plist::Dict& all) const;
    // Logs why the file cannot be read, unless this version of it was
    // reported already.
    void reportUnreadable(const std::string& file, const FileStamp& version,
                          const std::string& reason) const;

    const std::string name_;
    const Memory memory_;
    mutable std::mutex mutex_;
    mutable std::optional<Reading> kept_;
    mutable FileStamp reportedUnreadable_ = FileStamp::unknown();
};

}  // namespace vnl::prefs
