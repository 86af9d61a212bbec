// The configuration application's preference domain as the driver reads it:
// the unit's address and port, the stand-alone flags and the stored model of
// keysets, layers, controls and actions.

#include "VNL_MIDI_Drivers/core/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/core/VNL_EtherMidiDriverBase.h"
#include "platform/plist/Xml.h"
#include "platform/prefs/MemoryDomain.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = vnl::plist::readXml({reinterpret_cast<const char*>(data), size});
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
