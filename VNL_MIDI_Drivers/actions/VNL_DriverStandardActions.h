#pragma once
// The action factory: turns one action dictionary of the keyset archive into a
// new action for a control. The framework table maps archive codes to classes;
// the product factory (Tessel_DriverStandardActions) applies its own rules
// first. Controls reach the one factory object through the driver's context.

#include <cstdint>
#include <memory>
#include <optional>

namespace vnl::plist {
class Dict;
}

class VNL_DriverAction;
class VNL_DriverControl;

class VNL_DriverStandardActions {
  public:
    using Creator = std::unique_ptr<VNL_DriverAction> (*)(const vnl::plist::Dict& dictionary,
                                                          VNL_DriverControl* owningControl);

    VNL_DriverStandardActions() = default;
    virtual ~VNL_DriverStandardActions();
    VNL_DriverStandardActions(const VNL_DriverStandardActions&) = delete;
    VNL_DriverStandardActions& operator=(const VNL_DriverStandardActions&) = delete;

    // A new action, or none when "VNLActnType" is missing, not a number, or a
    // code no table lists. The caller owns the result.
    virtual std::unique_ptr<VNL_DriverAction> CreateActionFromArchive(
        const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl);

    // "VNLActnType" as a 32-bit code.
    static std::optional<std::uint32_t> ArchiveActionType(const vnl::plist::Dict& dictionary);
    // "Mode" of a built-in command (code 0x101) as a 32-bit integer.
    static std::optional<std::int32_t> BuiltInCommandMode(const vnl::plist::Dict& dictionary);

    // The creator of one action class.
    template <class Action>
    static std::unique_ptr<VNL_DriverAction> Create(const vnl::plist::Dict& dictionary,
                                                    VNL_DriverControl* owningControl) {
        return std::make_unique<Action>(dictionary, owningControl);
    }
};
