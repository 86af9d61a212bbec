// The model: its archive as a whole (every control kind with every action
// kind, through XML and through Python's plistlib), damaged archives, the
// keyset list, the owner keyset and the selection.

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/TesselHiResLCDButtonDisplayTextAction.h"
#include "app/model/TesselLCDButtonDisplayIconAction.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNL4WayMIDIAction.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLBuiltInAction.h"
#include "app/model/VNLBuiltInLCDDisplayAction.h"
#include "app/model/VNLBuiltInTimecodeDisplayAction.h"
#include "app/model/VNLButtonKeySequenceAction.h"
#include "app/model/VNLEncoderMIDIAction.h"
#include "app/model/VNLLCDDisplayButtonNameAction.h"
#include "app/model/VNLLCDDisplayEncoderNameAction.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLLanternTesselKyLCDDisplayButtonNameAction.h"
#include "app/model/VNLMouseAction.h"
#include "app/model/VNLMultipleKeySequenceAction.h"
#include "app/model/VNLSpecialAction.h"
#include "platform/log/Log.h"
#include "platform/plist/Xml.h"
#include "tests/app/model/ModelTestSupport.h"

namespace vnl::app {
namespace model_data_test {

using namespace test;

// Passed as the signature wherever a keyset is to be found by bundle ID or name rather than by
// signature, as the keyset-list test shows.
constexpr std::uint32_t kUnknown = 0x3F3F3F3F;
// One three-byte message shared by every MIDI action in the full model, so each one stores
// identical bytes.
const std::vector<std::uint8_t> kMessage{0x90, 0x3C, 0xF1};

// ---- A model with every control kind holding every action kind ------------------

using ActionMaker = std::function<std::unique_ptr<VNLAction>(VNLControl*)>;

// Every built-in action gets the same command fields, so each control kind's built-in action is
// stored and read with the same values.
template <typename Action>
ActionMaker builtIn() {
    return [](VNLControl* c) {
        return std::make_unique<Action>(c, 0, false,
                                        VNLBuiltInCommand{1, 2, "G", "C", 1, 12, 49, 0x100000});
    };
}
template <typename Action>
ActionMaker keys() {
    return [](VNLControl* c) {
        auto action = std::make_unique<Action>(c, 50, true);
        return action;
    };
}
template <typename Action>
ActionMaker mouse() {
    return [](VNLControl* c) {
        // The location type, location and window name are all set, so these fields also pass
        // through the archive.
        auto action = std::make_unique<Action>(4, c);
        action->setLocationType(6);
        action->setLocation({0.25, 12.5});
        action->setWindowName("Viewer");
        return action;
    };
}
template <typename Action>
ActionMaker midi() {
    return [](VNLControl* c) { return std::make_unique<Action>(2, kMessage, c); };
}
template <typename Action>
ActionMaker special() {
    // Every special action gets the same code 9.
    return [](VNLControl* c) { return std::make_unique<Action>(c, 9); };
}
ActionMaker emulation() {
    // Emulated actions come from the control's own layer, so their concrete kind depends on the
    // control they are made for.
    return [](VNLControl* c) { return c->layer()->createEmulatedActionForControl(*c); };
}

// Addresses a display when `display` is true, otherwise a control, and carries the factory that
// makes its action.
struct Slot {
    std::int64_t keyset, layer, group, index;
    bool display;
    ActionMaker make;
};

// Kinds by slot: button (0), encoder (3), four-way (11), shuttle (1/6),
// jog (1/5), fader (21), multi-colour button (24), and every display kind.
std::vector<Slot> everyKindInItsPlace() {
    // Every slot names a distinct control, so no action overwrites another. Shuttle (1,6) and jog
    // (1,5) are single controls, so their action kinds are spread over layers 0 to 3 of keyset 0
    // and over keyset 1, the "Editor" keyset that fullModel adds.
    std::vector<Slot> slots{
        {0, 0, 0, 0, false, builtIn<VNLButtonBuiltInAction>()},
        {0, 0, 0, 1, false, keys<VNLButtonKeySequenceAction>()},
        {0, 0, 0, 2, false, mouse<VNLButtonMouseAction>()},
        {0, 0, 0, 3, false, midi<VNLButtonMIDIAction>()},
        {0, 0, 0, 4, false, special<VNLButtonSpecialAction>()},
        {0, 0, 1, 0, false, emulation()},
        {0, 0, 3, 0, false, builtIn<VNLEncoderBuiltInAction>()},
        {0, 0, 3, 1, false, keys<VNLEncoderKeySequenceAction>()},
        {0, 0, 3, 2, false, mouse<VNLEncoderMouseAction>()},
        {0, 0, 3, 3, false,
         [](VNLControl* c) { return std::make_unique<VNLEncoderMIDIAction>(2, kMessage, c, 4u); }},
        {0, 0, 3, 4, false, special<VNLEncoderSpecialAction>()},
        {0, 0, 4, 0, false, emulation()},
        {0, 0, 11, 0, false, builtIn<VNL4WayBuiltInAction>()},
        {0, 0, 11, 1, false, keys<VNL4WayKeySequenceAction>()},
        {0, 0, 11, 2, false, mouse<VNL4WayMouseAction>()},
        {0, 1, 11, 0, false,
         [](VNLControl* c) {
             return std::make_unique<VNL4WayMIDIAction>(2, kMessage,
                                                        std::vector<std::uint8_t>{0xB0}, c);
         }},
        {0, 1, 11, 1, false, special<VNLSpecial4WayAction>()},
        {0, 0, 1, 6, false, builtIn<VNLShuttleBuiltInAction>()},
        {0, 1, 1, 6, false, keys<VNLShuttleKeySequenceAction>()},
        {0, 2, 1, 6, false, mouse<VNLShuttleMouseAction>()},
        {0, 3, 1, 6, false, midi<VNLShuttleMIDIAction>()},
        {1, 0, 1, 6, false, special<VNLShuttleSpecialAction>()},
        {0, 0, 1, 5, false, builtIn<VNLJogBuiltInAction>()},
        {0, 1, 1, 5, false, keys<VNLJogKeySequenceAction>()},
        {0, 2, 1, 5, false, mouse<VNLJogMouseAction>()},
        {0, 3, 1, 5, false, midi<VNLJogMIDIAction>()},
        {1, 0, 1, 5, false, special<VNLSpecialJogAction>()},
        {1, 1, 1, 5, false, emulation()},
        {0, 0, 21, 0, false, emulation()},
        {0, 0, 24, 0, false, midi<VNLButtonMIDIAction>()},
        {0, 0, 0, 0, true,
         [](VNLControl* c) { return std::make_unique<VNLLCDDisplayTextAction>(c, "Hello"); }},
        {0, 0, 0, 1, true,
         [](VNLControl* c) { return std::make_unique<VNLLCDDisplayEncoderNameAction>(c); }},
        {0, 1, 0, 0, true,
         [](VNLControl* c) { return c->layer()->createEmulatedActionForDisplay(*c); }},
        {0, 0, 0, 3, true,
         [](VNLControl* c) { return std::make_unique<VNLLCDDisplayButtonNameAction>(c); }},
        {0, 0, 0, 4, true,
         [](VNLControl* c) { return std::make_unique<VNLBuiltInLCDDisplayAction>(c); }},
        {0, 0, 1, 0, true,
         [](VNLControl* c) { return c->layer()->createEmulatedActionForDisplay(*c); }},
        {0, 1, 1, 0, true,
         [](VNLControl* c) { return std::make_unique<VNLBuiltInTimecodeDisplayAction>(c); }},
        {0, 0, 2, 0, true,
         [](VNLControl* c) { return c->layer()->createEmulatedActionForDisplay(*c); }},
        {0, 0, 4, 0, true,
         [](VNLControl* c) {
             return std::make_unique<TesselHiResLCDButtonDisplayTextAction>(
                 c, 2, TesselHiResLCDButtonDisplayTextAction::Lines{"Ab", "Cd", {}, {}});
         }},
        {0, 0, 4, 1, true,
         [](VNLControl* c) { return std::make_unique<TesselLCDButtonDisplayIconAction>(c, 3); }},
        {0, 0, 3, 0, true,
         [](VNLControl* c) {
             return std::make_unique<VNLLanternTesselKyLCDDisplayButtonNameAction>(c, 0);
         }},
        {0, 0, 3, 1, true,
         [](VNLControl* c) { return c->layer()->createEmulatedActionForDisplay(*c); }},
    };
    return slots;
}

class ModelDataTest : public ::testing::Test {
  protected:
    // Sets every model-level option, a button group, the last KDW2 encoder's name and each slot's
    // action, so one archive exercises all stored keys.
    static std::unique_ptr<TesselModelData> fullModel() {
        auto model = std::make_unique<TesselModelData>();
        model->addKeysetWithName(
            "Editor", kUnknown, std::string("com.example.Editor"),
            std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 7});
        // The Editor keyset is made the owner by bundle ID, with kUnknown as its signature.
        model->setHasOwnerKeyset(true, "com.example.Editor", kUnknown);
        model->setStandaloneKDW2(true);
        model->setHardwareStyle(TesselModelData::kSilverFinish);
        // The keyset has to be added before the loop, because slots with keyset 1 address it.
        auto& layer = dynamic_cast<TesselLayer&>(*model->keysetAtIndex(0)->layerAtIndex(0));
        layer.buttonGroups().create("Group");
        layer.buttonGroups().addButton(0, 0);
        layer.controlAt(29, 31)->setUserName("last KDW2 encoder");
        for (const Slot& slot : everyKindInItsPlace()) {
            VNLControl* control =
                slot.display
                    ? model->displayForKeyset(slot.keyset, slot.layer, slot.group, slot.index)
                    : model->controlForKeyset(slot.keyset, slot.layer, slot.group, slot.index);
            auto action = slot.make(control);
            // EXPECT rather than ASSERT: a null action is still set, and the test goes on to
            // report the mismatches that follow.
            EXPECT_NE(action, nullptr);
            control->setAction(std::move(action));
        }
        return model;
    }

    // Collects the distinct actionType of every control and display in every layer of every
    // keyset, to show a round trip keeps each kind.
    static std::set<std::int64_t> actionTypes(const VNLModelData& model) {
        std::set<std::int64_t> types;
        for (const auto& keyset : model.keysets()) {
            for (const auto& layer : keyset->layers()) {
                for (const auto* groups : {&layer->groups(), &layer->displayGroups()}) {
                    for (const auto& group : *groups) {
                        for (const auto& control : group) {
                            if (control->action())
                                types.insert(control->action()->actionType());
                        }
                    }
                }
            }
        }
        return types;
    }
};

TEST_F(ModelDataTest, EveryControlAndActionKindSurvivesTheArchive) {
    const auto model = fullModel();
    const Dict archive = written(*model);
    // 42 slots give 40 distinct types, because some slots share a type; VNLButtonMIDIAction, for
    // one, serves both group 0 and group 24.
    EXPECT_EQ(actionTypes(*model).size(), 40u);

    // The capture opens before reading, so any log line while a model reads its own archive fails
    // the final check.
    log::Capture capture;
    const TesselModelData reread(archive);
    EXPECT_EQ(written(reread), archive);
    EXPECT_EQ(actionTypes(reread), actionTypes(*model));
    EXPECT_EQ(capture.all(), "") << "a model's own archive reads without complaint";

    // The archive also goes through XML text and back, to show the plist writer and reader keep
    // every value.
    const auto xml = plist::readXml(plist::writeXml(Value(archive)));
    ASSERT_TRUE(xml.ok()) << xml.error().reason;
    EXPECT_EQ(written(TesselModelData(*xml.value().dict())), archive);
}

// ---- Cross-check with Python's plistlib ------------------------------------------

std::string hex(std::string_view bytes) {
    // Two lowercase digits per byte, high nibble first; byte 0xF1, for example, gives "f1".
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// Builds a type-tagged text form compared byte for byte with the Python script's output, so both
// sides must encode each kind identically.
std::string canonical(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Boolean:
            return *value.boolean() ? "t" : "f";
        case Value::Kind::Integer:
            return "i" + std::to_string(*value.int64());
        case Value::Kind::Real: {
            // Reals are compared by their exact 64-bit pattern, so any rounding on either side
            // shows up; 0.25, for example, gives "r3fd0000000000000".
            const auto bits = std::bit_cast<std::uint64_t>(*value.real());
            char text[17];
            // The buffer is 17 bytes: 16 hex digits plus the terminator.
            std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
            return std::string("r") + text;
        }
        case Value::Kind::String:
            return "s" + hex(*value.string());
        case Value::Kind::Data: {
            const auto& bytes = value.data()->bytes;
            return "d" +
                   hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        case Value::Kind::Array: {
            std::string out = "[";
            for (const Value& v : *value.array())
                out += (out.size() > 1 ? "," : "") + canonical(v);
            return out + "]";
        }
        case Value::Kind::Dict: {
            std::string out = "{";
            for (const auto& [k, v] : *value.dict()) {
                // Keys are hex-encoded too, in the order this Dict iterates them.
                out += (out.size() > 1 ? "," : "") + hex(k) + ":" + canonical(v);
            }
            return out + "}";
        }
        default:
            // Any other kind yields "?", which will not match the script's output.
            return "?";
    }
}

TEST_F(ModelDataTest, PythonPlistlibReadsTheStoredModelWithoutLoss) {
    // When python3 cannot run, the test is skipped rather than failed.
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is missing";
    // VNL_SOURCE_DIR locates the script inside the source tree.
    const char* source = std::getenv("VNL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto model = fullModel();
    const Dict archive = written(*model);

    const auto dir = std::filesystem::temp_directory_path();
    // A random suffix keeps concurrent runs from writing to the same files.
    const auto stem = "vnl-model-" + std::to_string(std::random_device{}());
    const auto stored = dir / (stem + ".plist");
    const auto dumped = dir / (stem + ".txt");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script reads it.
    std::ofstream(stored, std::ios::binary) << plist::writeXml(Value(archive));
    // Each path is wrapped in single quotes so that spaces in it survive the shell.
    const std::string command = "python3 '" + std::string(source) +
                                "/tests/app/model/plist_canonical.py' '" + stored.string() +
                                "' > '" + dumped.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::stringstream fromPython;
    fromPython << std::ifstream(dumped).rdbuf();
    // Both files are removed before the comparison, so a failed expectation does not leave them
    // behind.
    std::filesystem::remove(stored);
    std::filesystem::remove(dumped);
    // The script ends its output with a newline, hence the trailing "\n".
    EXPECT_EQ(fromPython.str(), canonical(Value(archive)) + "\n");
}

// ---- Damaged archives ------------------------------------------------------------

TEST_F(ModelDataTest, ArchivesWithoutKeysetsHoldTheDefaultKeyset) {
    for (const Dict& archive :
         {Dict{}, D({{"VNLKeysets", Array{}}}), D({{"VNLKeysets", Array{1, "x"}}})}) {
        log::Capture capture;
        TesselModelData model(archive);
        ASSERT_EQ(model.numberOfKeysets(), 1);
        EXPECT_EQ(model.keysetAtIndex(0)->name(), "Default");
        EXPECT_EQ(fourCCText(model.keysetAtIndex(0)->signature()), "----");
        EXPECT_EQ(model.ethernetPort(), 23u);
        EXPECT_EQ(model.ipAddress(), "127.0.0.1");
        EXPECT_FALSE(capture.all().empty());
    }
}

TEST_F(ModelDataTest, MistypedKeysLoadWithDefaultsAndLogLines) {
    struct Case {
        const char* key;
        Value value;
    };
    // Every value here has the wrong type or is out of range. Each loads as if the key were absent
    // and logs a line naming that key.
    const Case cases[] = {
        {"VNLOneTchDflt", "yes"},     {"VNLIPAdr", 10},      {"VNLEnetPrt", -4},
        {"VNLHasOwnerKS", Array{}},   {"VNLKeysets", D({})}, {"VNLStandaloneKD", "1"},
        {"VNLHardwareStyle", 1.5e30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        log::Capture capture;
        TesselModelData model(D({{c.key, c.value}}));
        EXPECT_EQ(written(model), written(TesselModelData())) << "every value is the default";
        EXPECT_TRUE(
            capture.contains(std::string("\"") + c.key + "\" in archive dictionary is not"));
    }
    log::Capture capture;
    // A key the reader does not know is logged, not rejected.
    TesselModelData model(D({{"VNLFutureSetting", 1}}));
    EXPECT_TRUE(capture.contains("unknown key \"VNLFutureSetting\""));
}

TEST_F(ModelDataTest, OwnerKeyset) {
    // The owner flag without a signature leaves the signature at 0.
    TesselModelData withoutSignature(D({{"VNLHasOwnerKS", true}}));
    EXPECT_TRUE(withoutSignature.controlSurfaceHasOwnerKeyset());
    EXPECT_EQ(withoutSignature.ownerKeysetSignature(), 0u);

    // When the flag is false, the stored bundle ID and signature are ignored and are not written
    // back.
    TesselModelData cleared(
        D({{"VNLHasOwnerKS", false}, {"VNLOwnKSBID", "a.b"}, {"VNLOwnKSSig", "ABCD"}}));
    EXPECT_FALSE(cleared.ownerKeysetBundleID());
    EXPECT_EQ(cleared.ownerKeysetSignature(), 0u);
    EXPECT_FALSE(written(cleared).contains("VNLOwnKSSig"));

    TesselModelData model;
    // The empty bundle ID is not written; only the signature is stored.
    model.setHasOwnerKeyset(true, "", fourCCFromText("ABCD"));
    const Dict archive = written(model);
    EXPECT_EQ(*archive.string("VNLOwnKSSig"), "ABCD");
    EXPECT_FALSE(archive.contains("VNLOwnKSBID"));
}

TEST_F(ModelDataTest, DeletingTheOwnerKeysetClearsTheOwner) {
    TesselModelData model;
    model.addKeysetWithName("A", kUnknown, std::string("com.a.App"));
    model.addKeysetWithName("B", fourCCFromText("BBBB"));
    model.setHasOwnerKeyset(true, "com.a.App", kUnknown);
    // Index 2 is B; deleting a keyset that is not the owner keeps the owner, while deleting A at
    // index 1, the owner by bundle ID, clears it. An out-of-range index returns nullptr.
    EXPECT_NE(model.deleteKeysetAtIndex(2), nullptr);
    EXPECT_TRUE(model.controlSurfaceHasOwnerKeyset());
    EXPECT_NE(model.deleteKeysetAtIndex(1), nullptr);
    EXPECT_FALSE(model.controlSurfaceHasOwnerKeyset());
    EXPECT_EQ(model.deleteKeysetAtIndex(5), nullptr);
}

TEST_F(ModelDataTest, KeysetListOperations) {
    TesselModelData model;
    model.addKeysetWithName("A", fourCCFromText("AAAA"));
    model.addKeysetWithName("B", fourCCFromText("BBBB"));
    // Inserting at 1 places the keyset before A; index 9 is past the end, so "last" is appended at
    // position 4.
    model.insertKeyset(model.createKeysetWithName("new", kUnknown), 1);
    model.insertKeyset(model.createKeysetWithName("last", kUnknown), 9);
    std::vector<std::string> names;
    for (const auto& keyset : model.keysets())
        names.push_back(*keyset->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Default", "new", "A", "B", "last"}));

    // Name lookup skips a keyset with a real signature; "last" carries kUnknown and is found by
    // name.
    EXPECT_EQ(model.indexOfKeysetWithName("A"), -1)
        << "keysets with a real signature are found by signature";
    EXPECT_EQ(model.indexOfKeysetWithName("last"), 4);
    EXPECT_EQ(model.indexOfKeysetWithSignature(fourCCFromText("BBBB")), 3);

    // The replacement matches B by its signature BBBB and takes B's index 3; the displaced B is
    // returned.
    auto replacement = model.createKeysetWithName("B2", fourCCFromText("BBBB"));
    const VNLKeyset* placed = replacement.get();
    EXPECT_EQ(model.ReplaceMatchingKeyset(std::move(replacement))->name(), "B");
    EXPECT_EQ(model.keysetAtIndex(3), placed);

    // The selection clamps into range: 7 becomes 4, the last index, and -1 becomes 0.
    model.setSelectedKeysetIndex(7);
    EXPECT_EQ(model.selectedKeysetIndex(), 4);
    model.setSelectedKeysetIndex(-1);
    EXPECT_EQ(model.selectedKeysetIndex(), 0);
    EXPECT_EQ(model.keysetAtIndex(5), nullptr);
    EXPECT_EQ(model.keysetAtIndex(-1), nullptr);
    EXPECT_EQ(model.controlForKeyset(5, 0, 0, 0), nullptr);
    // A layer index of 9 resolves to layer 3.
    EXPECT_EQ(model.controlForKeyset(0, 9, 0, 0),
              model.keysetAtIndex(0)->layerAtIndex(3)->controlAt(0, 0));
}

TEST_F(ModelDataTest, RelayPortsCountOnlyKeysetsThatUseTheRelay) {
    TesselModelData model;
    // Keyset 0 uses port 50000 without Ethernet, so only keyset 1 counts; the call returns that
    // keyset's index, or -1 when no keyset uses the port.
    model.keysetAtIndex(0)->setEthernetPort(50000);
    model.addKeysetWithName("A", fourCCFromText("AAAA"));
    model.keysetAtIndex(1)->setEthernetPort(50000);
    model.keysetAtIndex(1)->setConnectViaEthernet(true);
    EXPECT_EQ(model.appPortInUse(50000), 1);
    EXPECT_EQ(model.appPortInUse(50001), -1);
}

TEST_F(ModelDataTest, PropertiesOfAKeysetWithFreshAssignments) {
    TesselModelData model;
    auto& source = dynamic_cast<TesselKeyset&>(*model.keysetAtIndex(0));
    source.setIcon({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    source.setEmulationMode(1);
    source.setReverseRBButtons(true);
    source.setLocked(true);
    source.layerAtIndex(0)->controlAt(0, 0)->setUserName("x");
    // Icon, target ID, emulation mode and the reverse flag are copied; the lock and the control
    // assignments are not.
    const auto made = model.createKeysetWithPropertiesOfKeyset(source);
    auto& product = dynamic_cast<TesselKeyset&>(*made);
    EXPECT_EQ(product.icon(), source.icon());
    EXPECT_EQ(product.targetID(), source.targetID());
    EXPECT_EQ(product.emulationMode(), 1u);
    EXPECT_TRUE(product.reverseRBButtons());
    EXPECT_FALSE(product.locked());
    EXPECT_EQ(product.layerAtIndex(0)->controlAt(0, 0)->userName(), "");
}

TEST_F(ModelDataTest, TheLastModelMadeIsTheSharedOne) {
    auto first = std::make_unique<TesselModelData>();
    // defaultModelData follows the most recently constructed model.
    EXPECT_EQ(VNLModelData::defaultModelData(), first.get());
    {
        TesselModelData second;
        EXPECT_EQ(VNLModelData::defaultModelData(), &second);
    }
    // Destroying `second` leaves no shared model, even though `first` is still alive.
    EXPECT_EQ(VNLModelData::defaultModelData(), nullptr);
}

}  // namespace model_data_test
}  // namespace vnl::app
