#pragma once
// Finds the unit's address and port while the preferences are still being
// read, so that the unit is dialled before a large stored model is parsed.
//
// It watches the two places ChooseAddressAndPort looks (the top-level
// "VNLIPAdr" and "VNLEnetPrt", then the pair inside "VNLModelData") and keeps
// its order: the stored model's pair is told once it is complete unless the
// top-level pair already was; the top-level pair whenever it is complete. The
// application writes the model's pair before its keysets, and the top-level
// pair either first or, when the model was stored before, after the whole
// model; so what is told first may still be replaced, and the finished tree
// decides. Runs on the reading thread: found must hand over to the executor.

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_EtherMidiDriverBase.h"
#include "platform/plist/Value.h"
#include "platform/plist/ValueWatch.h"

class UnitAddressWatch {
  public:
    using AddressAndPort = VNL_EtherMidiDriverBase::AddressAndPort;
    using Found = std::function<void(const AddressAndPort&)>;

    // The pair in one dictionary: none when either is missing or unusable.
    static std::optional<AddressAndPort> PairIn(const vnl::plist::Dict& dictionary);

    explicit UnitAddressWatch(Found found);

    // For the reader; refers to this object, which must outlive the reading.
    vnl::plist::ValueWatch Watch();

  private:
    void Seen(std::span<const std::string_view> keys, const vnl::plist::Value& value);
    void Tell(const AddressAndPort& pair);

    Found found_;
    vnl::plist::Dict topLevel_;
    vnl::plist::Dict inModel_;
    bool topLevelTold_ = false;
    std::optional<AddressAndPort> told_;
};
