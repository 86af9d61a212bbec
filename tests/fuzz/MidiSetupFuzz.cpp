// The stored MIDI setup as midi-server reads it at start: parsed, restored into
// a setup, and archived again; a setup restored from that archive archives the
// same way.

#include "platform/midi/MidiSetup.h"
#include "platform/midi/server/SetupStore.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vnl::midi::SetupStore store("fuzzed-setup.plist");
    vnl::midi::MidiSetup setup;
    setup.restore(store.parse({reinterpret_cast<const char*>(data), size}));
    const auto archived = setup.archive();
    vnl::midi::MidiSetup again;
    again.restore(archived);
    vnl::fuzz::require(again.archive() == archived);
    return 0;
}
