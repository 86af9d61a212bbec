#pragma once
// A preference domain held in memory, for tests of code that reads or writes
// preferences. Behaves like FileDomain without the file; safe to share
// between threads.

#include <mutex>

#include "platform/prefs/Domain.h"

namespace vnl::prefs {

class MemoryDomain : public Domain {
  public:
    explicit MemoryDomain(std::string name, plist::Dict initial = {});

    const std::string& name() const override { return name_; }
    std::string location() const override { return name_ + " (in memory)"; }
    std::optional<plist::Value> value(std::string_view key) const override;
    plist::Dict dictionary() const override;
    bool setValue(std::string_view key, plist::Value value) override;
    bool setValues(const plist::Dict& values) override;
    bool write(const plist::Dict& all) override;
    bool unreadable() const override { return false; }
    std::optional<std::string> setAsideUnreadable() override { return std::nullopt; }

  private:
    const std::string name_;
    mutable std::mutex mutex_;
    plist::Dict values_;
};

}  // namespace vnl::prefs
