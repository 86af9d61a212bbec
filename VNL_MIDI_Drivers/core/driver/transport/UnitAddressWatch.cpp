/*
 * Collects the unit's address and port from plist values as they are read, to a depth of two keys,
 * keeping the top-level keys and those under VNL_Key_ModelData in two separate dictionaries. Each
 * value seen updates its dictionary; once that dictionary holds a usable pair, the pair goes to
 * Tell, which calls found_ only when it differs from the pair told last. After a top-level pair
 * has been told, pairs from the model are no longer passed on.
 */
#include "VNL_MIDI_Drivers/core/driver/transport/UnitAddressWatch.h"

#include "VNLCommon/VNL_KeyStrings.h"

namespace {

// The top level and the stored model inside it.
constexpr int kWatchedDepth = 2;

bool IsAddressOrPort(std::string_view key) {
    return key == vnl::common::VNL_Key_IPAddress || key == vnl::common::VNL_Key_EthernetPort;
}

}  // namespace

std::optional<UnitAddressWatch::AddressAndPort> UnitAddressWatch::PairIn(
    const vnl::plist::Dict& dictionary) {
    const std::string* address = dictionary.string(vnl::common::VNL_Key_IPAddress);
    const auto port = dictionary.int32(vnl::common::VNL_Key_EthernetPort);
    // No pair results from a missing key, an address longer than kMaxAddressLength, or an address
    // containing a NUL byte.
    if (!address || address->size() > VNL_EtherMidiDriverBase::kMaxAddressLength ||
        address->find('\0') != std::string::npos || !port) {
        return std::nullopt;
    }
    return AddressAndPort{*address, static_cast<std::uint32_t>(*port)};
}

UnitAddressWatch::UnitAddressWatch(Found found) : found_(std::move(found)) {}

vnl::plist::ValueWatch UnitAddressWatch::Watch() {
    return {kWatchedDepth, [this](std::span<const std::string_view> keys,
                                  const vnl::plist::Value& value) { Seen(keys, value); }};
}

void UnitAddressWatch::Seen(std::span<const std::string_view> keys,
                            const vnl::plist::Value& value) {
    if (!IsAddressOrPort(keys.back())) {
        return;
    }
    // A later value overwrites the stored one, so a pair completed earlier can be replaced; Tell
    // sees the new pair.
    if (keys.size() == 1) {
        topLevel_.set(std::string(keys.back()), value);
        if (auto pair = PairIn(topLevel_)) {
            topLevelTold_ = true;
            Tell(*pair);
        }
        return;
    }
    if (keys.size() == 2 && keys.front() == vnl::common::VNL_Key_ModelData) {
        inModel_.set(std::string(keys.back()), value);
        // Once topLevelTold_ is set it stays set, so later changes inside the model never override
        // a top-level pair.
        if (auto pair = PairIn(inModel_); pair && !topLevelTold_) {
            Tell(*pair);
        }
    }
}

void UnitAddressWatch::Tell(const AddressAndPort& pair) {
    // A value rewritten unchanged gives the same pair, and found_ is not called again for it.
    if (told_ != pair) {
        told_ = pair;
        found_(pair);
    }
}
