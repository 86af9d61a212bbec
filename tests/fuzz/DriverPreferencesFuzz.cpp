// The configuration application's preference domain as the driver reads it:
// the unit's address and port, the stand-alone flags and the stored model of
// keysets, layers, controls and actions; the address as the reader meets it.

#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_EtherMidiDriverBase.h"
#include "VNL_MIDI_Drivers/core/driver/transport/UnitAddressWatch.h"
#include "platform/plist/Xml.h"
#include "platform/prefs/MemoryDomain.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    UnitAddressWatch addressWatch([](const UnitAddressWatch::AddressAndPort& pair) {
        vnl::fuzz::require(pair.address.size() <= VNL_EtherMidiDriverBase::kMaxAddressLength);
    });
    const vnl::plist::ValueWatch watch = addressWatch.Watch();
    vnl::plist::ReadOptions options;
    options.watch = &watch;
    auto parsed = vnl::plist::readXml(bytes, options);
    // Watching changes nothing of what is read.
    const auto unwatched = vnl::plist::readXml(bytes);
    vnl::fuzz::require(parsed.ok() == unwatched.ok() &&
                       (!parsed.ok() || parsed.value() == unwatched.value()));
    if (!parsed || !parsed.value().dict()) {
        return 0;
    }
    const vnl::plist::Dict preferences = *parsed.value().dict();
    const auto chosen = VNL_EtherMidiDriverBase::ChooseAddressAndPort(preferences);
    vnl::fuzz::require(chosen.address.size() <= VNL_EtherMidiDriverBase::kMaxAddressLength);
    vnl::prefs::MemoryDomain domain("com.varnel.TesselQV", preferences);
    DriverContext context;
    TesselIOProcessor processor(context, &domain);
    return 0;
}
