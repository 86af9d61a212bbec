// Where the Ethernet driver takes the unit's address and port from.

#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_EtherMidiDriverBase.h"

#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/fixtures/Bounds.h"

namespace vnl::driver_tests {
namespace {

using Pair = VNL_EtherMidiDriverBase::AddressAndPort;
using plist::Dict;
using plist::Value;

// Builds an address and port dictionary. A nullopt leaves that key out, and any Value type can be
// stored, so the cases can test missing keys and wrong types.
Dict withPair(std::optional<Value> address, std::optional<Value> port) {
    Dict dict;
    if (address) {
        dict.set(common::VNL_Key_IPAddress, *address);
    }
    if (port) {
        dict.set(common::VNL_Key_EthernetPort, *port);
    }
    return dict;
}

// Nests model under the model-data key of the top-level dictionary. A nullopt adds no model key.
Dict preferences(Dict top, std::optional<Value> model) {
    if (model) {
        top.set(common::VNL_Key_ModelData, *model);
    }
    return top;
}

struct Case {
    const char* what;
    Dict prefs;
    Pair expected;
};

TEST(VNL_EtherMidiDriverBase, AddressAndPortComeFromPreferencesThenModelThenFallback) {
    const Pair fallback{"127.0.0.1", 23};
    const Value model = withPair(Value("127.0.0.3"), Value(std::int32_t{5003}));
    const std::string tooLong(128, '1');
    const Case cases[] = {
        {"top level complete",
         preferences(withPair(Value("127.0.0.2"), Value(std::int32_t{5002})), model),
         {"127.0.0.2", 5002}},
        {"top-level port missing: the model's pair",
         preferences(withPair(Value("127.0.0.2"), std::nullopt), model),
         {"127.0.0.3", 5003}},
        {"top-level port not a number",
         preferences(withPair(Value("127.0.0.2"), Value("5002")), model),
         {"127.0.0.3", 5003}},
        {"top-level address too long for 128 bytes",
         preferences(withPair(Value(tooLong), Value(std::int32_t{5002})), model),
         {"127.0.0.3", 5003}},
        {"one value in each place",
         preferences(withPair(Value("127.0.0.2"), std::nullopt),
                     withPair(std::nullopt, Value(std::int32_t{5003}))),
         fallback},
        {"model is no dictionary",
         preferences(withPair(std::nullopt, Value(std::int32_t{5002})), Value("not a model")),
         fallback},
        {"nothing at all", Dict{}, fallback},
        {"a real port is truncated like any number",
         preferences(withPair(Value("127.0.0.2"), Value(5002.9)), std::nullopt),
         {"127.0.0.2", 5002}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VNL_EtherMidiDriverBase::ChooseAddressAndPort(c.prefs), c.expected) << c.what;
    }
}

class EtherDriverConstruction : public DriverBench {};

// The simulator's listening port is put under the model-data key. Once started, the driver
// connects to it. GetAddressAndPort is read inside onLoop, so the read happens on the driver's
// loop.
TEST_F(EtherDriverConstruction, TheDriverDialsWhatItsPreferencesSay) {
    Dict prefs;
    prefs.set(common::VNL_Key_ModelData, Value(preferencesFor(sim.port())));
    buildDriver(prefs);
    startConnected();
    EXPECT_TRUE(sim.waitForConnections(1, ::vnl::test::kEventBound));
    std::string address;
    std::uint32_t port = 0;
    onLoop([&] { driver->GetAddressAndPort(address, port); });
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(port, sim.port());
}

}  // namespace
}  // namespace vnl::driver_tests
