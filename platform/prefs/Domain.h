#pragma once
// A preference domain: one dictionary of settings under a reverse-DNS name such
// as "com.varnel.TesselQV". The configuration application writes it; the
// driver and the agent read it. FileDomain is the real store, MemoryDomain the
// in-process stand-in for tests.

#include <optional>
#include <string>
#include <string_view>

#include "platform/plist/Value.h"
#include "platform/plist/ValueWatch.h"

namespace vnl::prefs {

class Domain {
  public:
    virtual ~Domain() = default;

    virtual const std::string& name() const = 0;
    // Where the domain is kept, as a person would look for it (a file's path).
    virtual std::string location() const = 0;

    // The top-level value under key as the domain holds it at the call
    // (another process may have rewritten it since the last call). No value
    // when the key, the domain or a readable domain is missing.
    virtual std::optional<plist::Value> value(std::string_view key) const = 0;

    // The whole domain as it is at the call; empty when it is missing or
    // unreadable.
    virtual plist::Dict dictionary() const = 0;

    // The same, telling watch of the values as they are read: from a large
    // file, long before the whole is read. The dictionary returned is the
    // authority (see ValueWatch). Here: read whole, then told.
    virtual plist::Dict watchedDictionary(const plist::ValueWatch& watch) const {
        plist::Dict all = dictionary();
        plist::tellWatch(all, watch);
        return all;
    }

    // Sets one top-level value, keeping every other one. False when nothing
    // was written (the reason is logged).
    virtual bool setValue(std::string_view key, plist::Value value) = 0;

    // Sets several top-level values in one write, keeping every other one:
    // a reader sees all of them changed or none. False when nothing was
    // written (logged).
    virtual bool setValues(const plist::Dict& values) = 0;

    // Replaces the whole domain. False when nothing was written (logged).
    virtual bool write(const plist::Dict& all) = 0;

    // Whether the domain is stored but cannot be read (a file cut short, or
    // one that holds no dictionary): it reads as empty and refuses changes,
    // so that nothing replaces what the user may still repair.
    virtual bool unreadable() const = 0;

    // The writer's way on from an unreadable domain: the store is moved
    // aside whole, under a new name that says it is damaged, and the domain
    // is missing (empty and writable) from then on. Where the damaged copy
    // is kept; none when the domain was readable or it could not be moved
    // (logged).
    virtual std::optional<std::string> setAsideUnreadable() = 0;
};

}  // namespace vnl::prefs
