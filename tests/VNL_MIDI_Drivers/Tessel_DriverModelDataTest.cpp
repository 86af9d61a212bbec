/*
 * Exercises the Tessel driver model: building it from stored property-list archives, falling back
 * to a default model with a log line when an archive is bad, finding the keyset for an
 * application, and changing the selected keyset, selected layer, owner keyset and keyset list.
 * Each test builds a model on the ModelBench fixture's shared context, then reads keysets, layers,
 * controls and displays back through the model's index-based accessors. RecordingKeyset writes its
 * activations and deactivations into io.events, the same list that receives "release keys", so
 * switches() can recover the order of those steps. StoredDomain points the configuration directory
 * at a temporary one so a preference file written by the test can be read back.
 */
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverEncoderControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverLayer.h"
#include "platform/log/Log.h"
#include "platform/prefs/FileDomain.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/VNL_MIDI_Drivers/ModelTestBench.h"

namespace driver_model_data_test {
namespace {

namespace keys = vnl::common;
namespace archive = vnl::driver_tests::archive;
using vnl::driver_tests::Bytes;
using vnl::plist::Array;
using vnl::plist::Dict;
using vnl::plist::Value;

// Turns short text such as "PTul" into the four-character code the model stores for signatures and
// target IDs, so expectations can be written as text.
std::uint32_t Code(const char* text) {
    return vnl::plist::fourCCFromString(text);
}

// A keyset that notes its activation and deactivation by name.
class RecordingKeyset : public Tessel_DriverKeyset {
  public:
    // Keeps a reference to the log rather than a copy, so the vector must outlive the keyset;
    // every keyset built by the fixture shares io.events.
    RecordingKeyset(VNL_DriverModelData* model, const Dict& dictionary,
                    std::vector<std::string>& log)
        : Tessel_DriverKeyset(model, dictionary), log_(log) {}
    // The entry is logged before the base activation runs, so it comes before anything that
    // activation itself adds to the same log.
    void Activate() override {
        log_.push_back("activate " + Name());
        Tessel_DriverKeyset::Activate();
    }
    // Logged before the base deactivation, matching Activate, so a switch reads as deactivate then
    // activate in order.
    void Deactivate() override {
        log_.push_back("deactivate " + Name());
        Tessel_DriverKeyset::Deactivate();
    }

  private:
    // Not owned; it refers to the bench's event list.
    std::vector<std::string>& log_;
};

// Adds helpers to ModelBench for building models with named recording keysets, filtering the event
// log down to keyset switches, and listing keyset names in index order.
class Tessel_DriverModelDataTest : public vnl::driver_tests::ModelBench {
  protected:
    // The default keyset, then one recording keyset per name.
    std::unique_ptr<Tessel_DriverModelData> modelWith(std::initializer_list<const char*> names) {
        // The model starts with its "Default" keyset at index 0, so the first name passed lands at
        // index 1; for example modelWith({"A", "B"}) holds Default, A and B at indices 0, 1 and 2.
        auto model = std::make_unique<Tessel_DriverModelData>(context);
        for (const char* name : names) {
            // Each keyset is built against this model before AddKeyset takes ownership of it.
            model->AddKeyset(keyset(*model, name));
        }
        return model;
    }
    // A keyset that belongs to `model`.
    std::unique_ptr<VNL_DriverKeyset> keyset(VNL_DriverModelData& model, const std::string& name,
                                             const std::string& signature = "Appl",
                                             const std::string& bundleID = "") {
        // Only the keyset entry's name, signature and bundle ID vary; with the defaults a keyset
        // carries the signature "Appl" and an empty bundle ID.
        return std::make_unique<RecordingKeyset>(
            &model, archive::KeysetEntry(name, signature, bundleID), io.events);
    }
    // Activation, deactivation and key release, in order.
    std::vector<std::string> switches() const {
        std::vector<std::string> out;
        for (const auto& e : io.events) {
            // Both prefixes are needed because "deactivate" does not start with "activate"; every
            // other event in io.events is dropped.
            if (e.starts_with("activate") || e.starts_with("deactivate") || e == "release keys") {
                out.push_back(e);
            }
        }
        return out;
    }
    static std::vector<std::string> names(const VNL_DriverModelData& model) {
        std::vector<std::string> out;
        // Reads each keyset through KeysetAt from 0 up to NumKeysets() - 1, so the list shows the
        // order the model holds them in.
        for (std::uint32_t i = 0; i < model.NumKeysets(); ++i) {
            out.push_back(model.KeysetAt(i)->Name());
        }
        return out;
    }
    using Names = std::vector<std::string>;
};

// The fixture holds three keysets with no owner keyset; the checks walk through the default
// keyset's controls and displays, then the two application keysets.
TEST_F(Tessel_DriverModelDataTest, BuildsTheHandWrittenArchive) {
    const auto parsed = vnl::plist::readXml(
        vnl::driver_tests::readFile(vnl::driver_tests::fixturePath("SmallModel.plist")));
    ASSERT_TRUE(parsed.ok()) << parsed.error().reason;
    auto model = makeModel(parsed.value());
    EXPECT_EQ(&model->Context(), &context);
    ASSERT_EQ(model->NumKeysets(), 3u);
    EXPECT_EQ(names(*model), (Names{"Default", "Final Cut Pro X", "Pro Tools"}));
    EXPECT_FALSE(model->HasOwnerKeyset());

    // Index 0 is the default keyset, the one whose controls the table below is read from.
    VNL_DriverKeyset* fallback = model->KeysetAt(0);
    EXPECT_TRUE(fallback->IsDefaultKeyset());
    // Each row addresses a control by group and index on layer 0 of keyset 0 and gives the names,
    // type and action type expected; an action of 0 means the control must have no action at all.
    const struct {
        std::uint32_t group, index;
        const char* name;
        const char* userName;
        std::uint32_t type;
        std::uint32_t action;  // 0: none
    } controls[] = {
        {0, 0, "M1", "Save", 0, 0x102},
        {0, 1, "M2", "", 0, 0},
        {1, 3, "Play", "Play/Pause", 0, 0x104},
        {1, 5, "Jog", "", 4, 0x206},
        {1, 6, "Shuttle", "", 3, 0x208},
        {2, 1, "W2", "Redo", 0, 0},
        {2, 2, "W3", "", 0, 0},
        {3, 0, "Left Encoder 1", "", 1, 0},
        {30, 31, "KDW2 Encoder Switch 32", "", 0, 0},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        // The address runs keyset, layer, group, index.
        VNL_DriverControl* control = model->ControlAt(0, 0, c.group, c.index);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Name(), c.name);
        EXPECT_EQ(control->DisplayableName(), c.userName);
        EXPECT_EQ(control->ControlType(), c.type);
        // A missing action is read as 0, so rows that expect no action compare equal without a
        // null dereference.
        EXPECT_EQ(control->Action() ? control->Action()->ActionType() : 0u, c.action);
    }
    // The control at group 1 index 3 (the "Play" row) must load as a latched button.
    EXPECT_TRUE(dynamic_cast<VNL_DriverButtonControl*>(model->ControlAt(0, 0, 1, 3))->IsLatched());
    // Displays use the same four-part address; display group 0 index 1 of layer 0 must load with
    // no action.
    EXPECT_EQ(model->DisplayAt(0, 0, 0, 0)->Action()->ActionType(), 0x100001u);
    EXPECT_EQ(model->DisplayAt(0, 0, 1, 0)->Action()->ActionType(), 0x100003u);
    EXPECT_EQ(model->DisplayAt(0, 0, 0, 1)->Action(), nullptr);
    // The user name "Save" on group 0 index 0 of layer 0 does not carry over to layer 1, whose
    // control at the same address has an empty displayable name.
    EXPECT_EQ(model->ControlAt(0, 1, 0, 0)->DisplayableName(), "");

    // This keyset's signature reads as kUnknownFourCC, while its bundle ID and target ID are both
    // set.
    VNL_DriverKeyset* fcpx = model->KeysetAt(1);
    EXPECT_EQ(fcpx->Signature(), vnl::plist::kUnknownFourCC);
    EXPECT_EQ(fcpx->BundleID(), "com.apple.FinalCut");
    EXPECT_EQ(fcpx->TargetID(), Code("FCPX"));
    EXPECT_EQ(model->ControlAt(1, 0, 9, 0)->Action()->ActionType(), 0x105u);
    // Group 24 index 0 must load as a multicolor button with its own on and off colors and a
    // membership in button group 0.
    auto* cut = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(model->ControlAt(1, 0, 24, 0));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->DisplayableName(), "Cut");
    EXPECT_EQ(cut->Action()->ActionType(), 0x106u);
    EXPECT_EQ(cut->GetOnColor(), 12u);
    EXPECT_EQ(cut->GetOffColor(), 3u);
    EXPECT_EQ(cut->GetButtonGroup(), 0);
    // The layer itself stores button groups; the single group here lists the entries 0, 1 and 5.
    auto* tools = dynamic_cast<Tessel_DriverLayer*>(fcpx->LayerAt(0));
    ASSERT_EQ(tools->ButtonGroups().size(), 1u);
    EXPECT_EQ(tools->ButtonGroups()[0], (std::vector<std::uint32_t>{0, 1, 5}));
    EXPECT_EQ(model->ControlAt(1, 0, 23, 15)->Name(), "Select 16");

    // The third keyset carries the emulation, Ethernet and reversed R and B settings, and its
    // layer 3 exists with controls in it.
    auto* proTools = dynamic_cast<Tessel_DriverKeyset*>(model->KeysetAt(2));
    EXPECT_EQ(proTools->Signature(), Code("PTul"));
    EXPECT_EQ(proTools->EmulationMode(), 3u);
    EXPECT_TRUE(proTools->ConnectViaEthernet());
    EXPECT_EQ(proTools->EthernetPort(), 4000);
    EXPECT_TRUE(proTools->RandBButtonsAreReversed());
    EXPECT_EQ(model->ControlAt(2, 3, 0, 0)->Name(), "M1");
}

TEST_F(Tessel_DriverModelDataTest, BuildsAFullArchiveWithAnActionOnEveryControl) {
    // The full archive is written out as XML and parsed again, so the model is built from the same
    // text form a stored file would use.
    const std::string stored = vnl::plist::writeXml(archive::FullModel(2));
    const auto parsed = vnl::plist::readXml(stored);
    ASSERT_TRUE(parsed.ok());
    vnl::log::Capture log;
    auto model = makeModel(parsed.value());
    // A complete archive must build without a single log line.
    EXPECT_EQ(log.all(), "");
    ASSERT_EQ(model->NumKeysets(), 2u);
    EXPECT_EQ(model->KeysetAt(1)->BundleID(), "org.example.app1");
    EXPECT_EQ(model->KeysetAt(1)->Signature(), Code("Ap01"));
    // Counts every table row checked, across all keysets and layers, for the total at the end.
    std::size_t controls = 0;
    for (std::uint32_t k = 0; k < 2; ++k) {
        for (std::uint32_t l = 0; l < 4; ++l) {
            auto* layer = dynamic_cast<Tessel_DriverLayer*>(model->KeysetAt(k)->LayerAt(l));
            ASSERT_NE(layer, nullptr);
            for (std::uint32_t g = 0; g < 31; ++g) {
                const auto& rows = Tessel_DriverLayer::sTesselControlInitData[g];
                // A group's rows end at the first row with an empty name or at the end of that
                // group's array, whichever comes first.
                for (std::uint32_t i = 0; i < rows.size() && rows[i].name[0] != '\0';
                     ++i, ++controls) {
                    VNL_DriverControl* control = layer->ControlAt(g, i);
                    ASSERT_NE(control, nullptr);
                    ASSERT_EQ(control->Name(), rows[i].name);
                    // The stored name reads as the row's, so the control refers to the row.
                    ASSERT_EQ(control->Name().data(), rows[i].name);
                    ASSERT_EQ(control->ControlType(), rows[i].kind);
                    ASSERT_NE(control->Action(), nullptr) << rows[i].name;
                    // The expected type is the one FullArchiveControlAction reports for the row's
                    // kind, so every kind of control is checked against its own action.
                    ASSERT_EQ(control->Action()->ActionType(),
                              archive::FullArchiveControlAction(rows[i].kind).reported)
                        << rows[i].name;
                }
            }
            // Displays are checked over five groups, each up to the count the layer reports for
            // it.
            for (std::uint32_t g = 0; g < 5; ++g) {
                for (std::uint32_t i = 0; i < layer->DisplayCountInGroup(g); ++i) {
                    VNL_DriverDisplayControl* display = layer->DisplayAt(g, i);
                    ASSERT_NE(display, nullptr);
                    ASSERT_NE(display->DisplayAction(), nullptr);
                    ASSERT_EQ(display->Action()->ActionType(),
                              archive::FullArchiveDisplayAction(g).reported);
                }
            }
            // Every layer of the full archive carries two button groups.
            ASSERT_EQ(layer->ButtonGroups().size(), 2u);
        }
    }
    // 2 keysets × 4 layers × 830 rows gives 6640 controls, so the init table must hold exactly 830
    // named rows across its 31 groups.
    EXPECT_EQ(controls, 2u * 4u * 830u);
}

// Writes the configuration application's domain file holding bytes.
class StoredDomain {
  public:
    // The directory name carries the process ID so that separate test processes running at once
    // use separate directories.
    explicit StoredDomain(const std::string& text)
        : dir_(std::filesystem::temp_directory_path() /
               ("vnl-model-" + std::to_string(::getpid()))) {
        // The previous XDG_CONFIG_HOME is saved before it is overwritten, so the destructor can
        // put it back.
        std::filesystem::create_directories(dir_);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        old_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        // Written in binary mode so the text, even when cut mid-element, reaches the file byte for
        // byte; the temporary stream closes at the end of the statement, before anything reads the
        // file.
        std::ofstream(dir_ / "com.varnel.TesselQV.plist", std::ios::binary) << text;
    }
    // Restores or unsets the variable, then removes the directory. Only one instance may be alive
    // at a time: a second one would share the directory and save the first one's setting as the
    // old value.
    ~StoredDomain() {
        if (old_) {
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        std::filesystem::remove_all(dir_);
    }
    // Opens the domain only when called, after the constructor has set the variable, and returns
    // the value stored under VNL_Key_ModelData.
    std::optional<Value> storedModel() const {
        return vnl::prefs::FileDomain::open("com.varnel.TesselQV")->value(keys::VNL_Key_ModelData);
    }

  private:
    std::filesystem::path dir_;
    std::optional<std::string> old_;
};

// Each case feeds a damaged stored value to makeModel and checks the surviving keyset names and
// one expected log line.
TEST_F(Tessel_DriverModelDataTest, MalformedOrTruncatedArchivesGiveTheDefaultModelAndALogLine) {
    Dict goodKeyset = archive::KeysetEntry("Good", "Good", "");
    Dict garbageLayer;
    // The layer's group list mixes an integer with nested junk and its display list holds a bare
    // number list, so it is a dictionary with bad contents.
    garbageLayer.set(keys::VNL_Key_Groups, Array{std::int64_t{1}, Array{"x", Array{}}});
    garbageLayer.set(keys::VNL_Key_Displays, Array{Array{std::int64_t{3}}});
    Dict garbageKeyset = archive::KeysetEntry("Garbage", "Garb", "");
    // Only the first of these four layers is a dictionary; the string at index 1 is the one the
    // expected log line names.
    garbageKeyset.set(keys::VNL_Key_Layers, Array{garbageLayer, "layer", Dict{}, Array{}});
    // Wraps a keyset list in an otherwise well-formed model dictionary, so only the list itself
    // varies between cases.
    auto modelOf = [](Value keysets) {
        Dict m;
        m.set(keys::VNL_Key_HasOwnerKeyset, false);
        m.set(keys::VNL_Key_Keysets, std::move(keysets));
        return Value(std::move(m));
    };
    const struct {
        const char* what;
        std::optional<Value> stored;
        Names keysets;
        const char* logLine;
    } cases[] = {
        {"missing", std::nullopt, {"Default"}, "no stored model"},
        {"not a dictionary", Value("VNLModelData"), {"Default"}, "is not a dictionary"},
        {"no keyset list", Value(Dict{}), {"Default"}, "has no keyset list"},
        {"keyset list of another kind",
         modelOf(Value(std::int64_t{3})),
         {"Default"},
         "has no keyset list"},
        {"empty keyset list", modelOf(Array{}), {"Default"}, "no keyset was stored"},
        {"first entry no keyset",
         modelOf(Array{"keyset", goodKeyset}),
         {"Good"},
         "stored keyset entry 0 is not a keyset; skipped"},
        {"later entry no keyset",
         modelOf(Array{goodKeyset, Array{}, goodKeyset}),
         {"Good", "Good"},
         "stored keyset entry 1 is not a keyset; skipped"},
        {"no entry a keyset", modelOf(Array{"keyset", Array{}}), {"Default"}, "is not a keyset"},
        {"garbage inside a keyset",
         modelOf(Array{garbageKeyset}),
         {"Garbage"},
         "layer 1 of keyset \"Garbage\" is not a dictionary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vnl::log::Capture log;
        auto model = makeModel(c.stored);
        EXPECT_EQ(names(*model), c.keysets);
        EXPECT_TRUE(log.contains(c.logLine)) << log.all();
        for (std::uint32_t l = 0; l < 4; ++l) {
            // Whatever was stored, keyset 0 keeps four layers whose table-defined controls and
            // displays are all present, so skipped or damaged entries never leave gaps; display
            // group 4 must hold at least 240 displays.
            EXPECT_EQ(model->KeysetAt(0)->LayerAt(l)->ControlAt(1, 6)->Name(), "Shuttle");
            EXPECT_EQ(model->KeysetAt(0)->LayerAt(l)->DisplayAt(4, 239)->ControlIndex(), 239u);
        }
    }
}

TEST_F(Tessel_DriverModelDataTest, ATruncatedPreferenceFileGivesTheDefaultModel) {
    const auto parsed = vnl::plist::readXml(
        vnl::driver_tests::readFile(vnl::driver_tests::fixturePath("SmallModel.plist")));
    ASSERT_TRUE(parsed.ok());
    Dict domain;
    domain.set(keys::VNL_Key_ModelData, parsed.value());
    const std::string whole = vnl::plist::writeXml(Value(std::move(domain)));
    // Three cut points: half the file, 20 bytes short of its end, and only its first 100 bytes.
    for (std::size_t cut : {whole.size() / 2, whole.size() - 20, std::size_t{100}}) {
        SCOPED_TRACE(cut);
        StoredDomain file(whole.substr(0, cut));
        vnl::log::Capture log;
        auto model = makeModel(file.storedModel());
        EXPECT_EQ(names(*model), (Names{"Default"}));
        // A truncated file must log both that it is malformed and that no stored model was found,
        // and the model holds only the default keyset.
        EXPECT_TRUE(log.contains("is malformed")) << log.all();
        EXPECT_TRUE(log.contains("no stored model"));
    }
    StoredDomain file(whole);
    // The untruncated text builds all three keysets, so the failures above come from the
    // truncation alone.
    EXPECT_EQ(makeModel(file.storedModel())->NumKeysets(), 3u);
}

TEST_F(Tessel_DriverModelDataTest, KeysetForAnApplicationBySignatureOrBundleIdentifier) {
    auto model = std::make_unique<Tessel_DriverModelData>(context);
    model->AddKeyset(keyset(*model, "Appl one", "Appl", "com.example.one"));
    model->AddKeyset(keyset(*model, "Bundle b", "????", "com.example.b"));
    model->AddKeyset(keyset(*model, "Appl two", "Appl", "com.example.two"));
    model->AddKeyset(keyset(*model, "FCPX", "????", "com.apple.FinalCut"));
    model->AddKeyset(keyset(*model, "Bundle b again", "????", "com.example.b"));
    const struct {
        const char* signature;
        const char* bundleID;
        std::optional<std::uint32_t> keyset;
    } cases[] = {
        {"Appl", "com.example.two", 1},  // by signature, the first of two
        {"Appl", "", 1},
        {"????", "com.example.b", 2},
        {"????", "com.apple.FinalCut", 4},
        {"????", "com.apple.finalcut", 0},
        {"????", "com.apple.FinalCutPro", 0},
        {"????", "com.apple.FinalCu", 0},
        {"Zzzz", "com.example.b", 2},  // no keyset of the signature: by bundle
        {"Zzzz", "com.example.none", 0},
        {"----", "", 0},
        {"????", "", std::nullopt},  // nothing to match it by
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model->KeysetIndexForApplication(Code(c.signature), c.bundleID), c.keyset)
            << c.signature << " " << c.bundleID;
    }
    // Unknown signatures map to the default keyset at 0, and a bundle lookup finds keyset 1 even
    // though that keyset is also reachable by signature.
    EXPECT_EQ(model->KeysetIndexForSignature(Code("Nope")), 0u);
    EXPECT_EQ(model->KeysetIndexForBundleID("com.example.one"), 1u);
}

TEST_F(Tessel_DriverModelDataTest,
       SelectionReleasesHeldKeysDeactivatesTheOldKeysetThenActivatesTheNew) {
    // Default is not a recording keyset, so its own activation and deactivation never appear in
    // switches().
    auto model = modelWith({"A", "B"});
    EXPECT_EQ(model->SelectedKeysetIndex(), 0u);
    // Selecting the keyset already selected succeeds and changes nothing.
    EXPECT_TRUE(model->SetSelectedKeysetIndex(0));
    EXPECT_TRUE(switches().empty());
    ASSERT_TRUE(model->SetSelectedKeysetIndex(2));
    EXPECT_TRUE(model->SetSelectedKeysetIndex(1));
    // Each change releases held keys first, then deactivates the old keyset and activates the new
    // one.
    EXPECT_EQ(switches(),
              (Names{"release keys", "activate B", "release keys", "deactivate B", "activate A"}));
    EXPECT_TRUE(model->KeysetAt(1)->IsActive());
    EXPECT_FALSE(model->KeysetAt(2)->IsActive());

    io.events.clear();
    vnl::log::Capture log;
    // An index past the end is refused, logged with the keyset count, and leaves the selection and
    // the active keyset as they were.
    EXPECT_FALSE(model->SetSelectedKeysetIndex(3));
    EXPECT_EQ(model->SelectedKeysetIndex(), 1u);
    EXPECT_TRUE(switches().empty());
    EXPECT_TRUE(log.contains("refused to select keyset 3 (there are 3)"));

    // Layers run from 0 to 3; changing the layer releases keys and activates the selected keyset
    // again without deactivating it first.
    ASSERT_TRUE(model->SetSelectedLayerIndex(3));
    EXPECT_EQ(model->SelectedLayerIndex(), 3u);
    EXPECT_EQ(switches(), (Names{"release keys", "activate A"}));
    EXPECT_FALSE(model->SetSelectedLayerIndex(4));
}

// While the owner's application runs, requests to select another keyset report success and record
// the index, but the owner keyset stays active and layer changes are refused.
TEST_F(Tessel_DriverModelDataTest, OwnerKeysetKeepsTheUnitWhileItsApplicationRuns) {
    auto model = modelWith({"A", "B"});
    model->AddKeyset(keyset(*model, "Owner", "????", "com.example.owner"));
    ASSERT_TRUE(model->SetSelectedKeysetIndex(3));
    Dict owner;
    owner.set(keys::VNL_Key_HasOwnerKeyset, std::int32_t{1});
    owner.set(keys::VNL_Key_OwnerKeysetBundleID, "com.example.owner");
    // The owner is named by bundle ID here, matching the keyset added at index 3.
    model->OwnerKeysetInfoFromArchive(owner);
    ASSERT_TRUE(model->HasOwnerKeyset());
    io.runningApplication = "com.example.owner";
    io.events.clear();

    ASSERT_TRUE(model->SetSelectedKeysetIndex(1));
    EXPECT_EQ(model->SelectedKeysetIndex(), 1u);
    EXPECT_TRUE(model->SetSelectedKeysetIndex(1));
    EXPECT_FALSE(model->SetSelectedLayerIndex(2));
    EXPECT_TRUE(switches().empty());
    EXPECT_TRUE(model->KeysetAt(3)->IsActive());

    ASSERT_TRUE(model->SetSelectedKeysetIndex(3));
    // Selecting the owner again produces a full switch, with the deactivation naming A, the keyset
    // of the last request.
    EXPECT_EQ(switches(), (Names{"release keys", "deactivate A", "activate Owner"}));

    // Once no application is running, selection switches away from the owner normally.
    io.runningApplication.clear();
    io.events.clear();
    ASSERT_TRUE(model->SetSelectedKeysetIndex(2));
    EXPECT_EQ(switches(), (Names{"release keys", "deactivate Owner", "activate B"}));
}

TEST_F(Tessel_DriverModelDataTest, OwnerKeysetMessages) {
    Tessel_DriverModelData model{context};
    Dict message;
    message.set(keys::VNL_Key_HasOwnerKeyset, std::int32_t{1});
    // A flag of 1 with neither a signature nor a bundle ID does not set an owner.
    model.OwnerKeysetInfoFromArchive(message);
    EXPECT_FALSE(model.HasOwnerKeyset());
    message.set(keys::VNL_Key_OwnerKeysetSignature, "Tesl");
    model.OwnerKeysetInfoFromArchive(message);
    EXPECT_TRUE(model.HasOwnerKeyset());
    EXPECT_EQ(model.OwnerSignature(), Code("Tesl"));
    // An empty dictionary leaves the owner state as it was.
    model.OwnerKeysetInfoFromArchive(Dict{});
    EXPECT_TRUE(model.HasOwnerKeyset());
    Dict off;
    off.set(keys::VNL_Key_HasOwnerKeyset, std::int32_t{0});
    model.OwnerKeysetInfoFromArchive(off);
    EXPECT_FALSE(model.HasOwnerKeyset());
    // A flag of 0 clears the owner but keeps the signature it stored earlier.
    EXPECT_EQ(model.OwnerSignature(), Code("Tesl"));
}

TEST_F(Tessel_DriverModelDataTest, InsertingKeepsTheSelectedKeysetActive) {
    auto model = modelWith({"A", "B"});
    ASSERT_TRUE(model->SetSelectedKeysetIndex(2));
    io.events.clear();
    // Inserting at or before the selected index moves the selection along, so the same keyset
    // stays selected; here B moves from 2 to 3.
    model->InsertKeyset(1, keyset(*model, "New"));
    EXPECT_EQ(names(*model), (Names{"Default", "New", "A", "B"}));
    EXPECT_EQ(model->SelectedKeysetIndex(), 3u);
    EXPECT_EQ(model->SelectedKeyset()->Name(), "B");
    model->InsertKeyset(3, keyset(*model, "Before B"));
    EXPECT_EQ(model->SelectedKeyset()->Name(), "B");
    model->InsertKeyset(5, keyset(*model, "After B"));
    // An index past the end appends the keyset, as "Last" shows.
    model->InsertKeyset(99, keyset(*model, "Last"));
    EXPECT_EQ(names(*model), (Names{"Default", "New", "A", "Before B", "B", "After B", "Last"}));
    EXPECT_EQ(model->SelectedKeysetIndex(), 4u);
    // None of these inserts switches keysets, and the selected one stays active throughout.
    EXPECT_TRUE(switches().empty());
    EXPECT_TRUE(model->SelectedKeyset()->IsActive());

    // Selecting the added keyset then switches properly.
    ASSERT_TRUE(model->SetSelectedKeysetIndex(1));
    EXPECT_EQ(switches(), (Names{"release keys", "deactivate B", "activate New"}));
}

TEST_F(Tessel_DriverModelDataTest, ReplacingTheActiveKeysetReleasesItAndActivatesTheNewOne) {
    auto model = modelWith({"A", "B"});
    ASSERT_TRUE(model->SetSelectedKeysetIndex(1));
    // A movement in progress on the active keyset holds a master-timer client.
    const std::size_t clients = timer.ClientCount();
    // Group 3 index 0 on the active keyset starts a movement that registers one more master-timer
    // client.
    model->ControlAt(3, 0)->Execute(1, ControlAxis::First, nullptr);
    ASSERT_EQ(timer.ClientCount(), clients + 1);
    io.events.clear();

    ASSERT_TRUE(model->UpdateKeyset(1, keyset(*model, "A2")));
    // Replacing the selected keyset releases keys and switches from the old one to its
    // replacement.
    EXPECT_EQ(switches(), (Names{"release keys", "deactivate A", "activate A2"}));
    // The client count returns to its earlier value, so the replaced keyset's movement no longer
    // holds the timer.
    EXPECT_EQ(timer.ClientCount(), clients);
    EXPECT_EQ(model->SelectedKeyset()->Name(), "A2");
    EXPECT_TRUE(model->SelectedKeyset()->IsActive());
    // Runs the bench for half a second with the old keyset already gone.
    runFor(0.5);

    io.events.clear();
    ASSERT_TRUE(model->UpdateKeyset(2, keyset(*model, "B2")));
    // Replacing a keyset that is not selected causes no switch.
    EXPECT_TRUE(switches().empty());
    EXPECT_EQ(names(*model), (Names{"Default", "A2", "B2"}));

    vnl::log::Capture log;
    // An index past the end is refused and logged with the count, and the model keeps three
    // keysets.
    EXPECT_FALSE(model->UpdateKeyset(3, keyset(*model, "C")));
    EXPECT_EQ(model->NumKeysets(), 3u);
    EXPECT_TRUE(log.contains("refused to replace keyset 3 (there are 3)"));
    EXPECT_TRUE(switches().empty());
}

TEST_F(Tessel_DriverModelDataTest, DeletingAroundTheSelectedKeyset) {
    auto model = modelWith({"A", "B", "C", "D"});
    ASSERT_TRUE(model->SetSelectedKeysetIndex(2));
    io.events.clear();

    // Before the selected keyset: the same keyset stays selected and active.
    ASSERT_TRUE(model->DeleteKeysetAt(1));
    EXPECT_EQ(model->SelectedKeysetIndex(), 1u);
    EXPECT_EQ(model->SelectedKeyset()->Name(), "B");
    EXPECT_TRUE(switches().empty());

    // The selected keyset: the next one takes its place and is activated.
    ASSERT_TRUE(model->DeleteKeysetAt(1));
    EXPECT_EQ(switches(), (Names{"release keys", "deactivate B", "activate C"}));
    EXPECT_EQ(model->SelectedKeysetIndex(), 1u);
    EXPECT_EQ(names(*model), (Names{"Default", "C", "D"}));

    // The selected last keyset: the new last one is selected.
    ASSERT_TRUE(model->SetSelectedKeysetIndex(2));
    io.events.clear();
    // Deleting the selected last keyset selects the new last one, here C at index 1.
    ASSERT_TRUE(model->DeleteKeyset(model->KeysetAt(2)));
    EXPECT_EQ(switches(), (Names{"release keys", "deactivate D", "activate C"}));
    EXPECT_EQ(model->SelectedKeysetIndex(), 1u);

    vnl::log::Capture log;
    io.events.clear();
    // Deleting past the end is refused and logged with the count.
    EXPECT_FALSE(model->DeleteKeysetAt(2));
    EXPECT_TRUE(log.contains("refused to delete keyset 2 (there are 2)"));
    // Deleting the default keyset while C is selected at 1 moves C to index 0 with no switch, and
    // deleting the only remaining keyset is then refused.
    ASSERT_TRUE(model->DeleteKeysetAt(0));
    ASSERT_TRUE(model->DeleteKeysetAt(0) == false);
    EXPECT_TRUE(log.contains("refused to delete keyset 0, the only one"));
    EXPECT_EQ(names(*model), (Names{"C"}));
    EXPECT_EQ(model->SelectedKeysetIndex(), 0u);
    EXPECT_TRUE(model->SelectedKeyset()->IsActive());
    EXPECT_TRUE(switches().empty());
}

TEST_F(Tessel_DriverModelDataTest, ChangesAddressedPastTheLastKeysetAreRefused) {
    auto model = modelWith({"A"});
    vnl::log::Capture log;
    // Out-of-range keysets and layers read back as null; layer 3 exists but layer 4 does not.
    EXPECT_EQ(model->KeysetAt(7), nullptr);
    EXPECT_EQ(model->ControlAt(7, 0, 0, 0), nullptr);
    EXPECT_EQ(model->DisplayAt(7, 0, 0, 0), nullptr);
    EXPECT_EQ(model->ControlAt(1, 4, 0, 0), nullptr);
    EXPECT_NE(model->ControlAt(1, 3, 0, 0), nullptr);
    // The setters refuse an out-of-range keyset, log the request with the keyset count, and leave
    // the keysets unchanged.
    EXPECT_FALSE(model->SetReverseRandBButtonsForKeysetAt(7, true));
    EXPECT_FALSE(model->SetEthernetPortForKeysetAt(2, 4000));
    EXPECT_TRUE(log.contains("refused reversed R and B buttons for keyset 7 (there are 2)"));
    EXPECT_TRUE(log.contains("refused an Ethernet port for keyset 2 (there are 2)"));
    auto* first = dynamic_cast<Tessel_DriverKeyset*>(model->KeysetAt(0));
    EXPECT_FALSE(first->RandBButtonsAreReversed());
    EXPECT_FALSE(first->ConnectViaEthernet());

    ASSERT_TRUE(model->SetEthernetPortForKeysetAt(1, 4000));
    // A port of -1 turns Ethernet off but keeps the previously set port of 4000.
    ASSERT_TRUE(model->SetEthernetPortForKeysetAt(1, -1));
    EXPECT_FALSE(model->KeysetAt(1)->ConnectViaEthernet());
    EXPECT_EQ(model->KeysetAt(1)->EthernetPort(), 4000);
    ASSERT_TRUE(model->SetReverseRandBButtonsForKeysetAt(1, true));
    EXPECT_TRUE(dynamic_cast<Tessel_DriverKeyset*>(model->KeysetAt(1))->RandBButtonsAreReversed());
}

TEST_F(Tessel_DriverModelDataTest, BanksAndExternalStateGoToTheSelectedKeyset) {
    auto model = modelWith({"A"});
    ASSERT_TRUE(model->SetSelectedKeysetIndex(1));
    // The bank is set on the selected keyset only; keyset 0 keeps bank 0, and a bank of 10 is
    // refused.
    ASSERT_TRUE(model->SetTesselKyBank(4));
    EXPECT_EQ(model->TesselKyBank(), 4u);
    EXPECT_EQ(dynamic_cast<Tessel_DriverKeyset*>(model->KeysetAt(0))->TesselKyBank(), 0u);
    EXPECT_FALSE(model->SetTesselKyBank(10));

    const Bytes page{0xBF, 0x12, 0x26};
    // The page update from the unit goes to the selected keyset, which must then report main unit
    // page 6.
    model->CheckForExternalSwitchStateUpdates(page.data(), 3);
    EXPECT_EQ(dynamic_cast<Tessel_DriverKeyset*>(model->SelectedKeyset())->CurrentMainUnitPage(),
              6u);
    const Bytes text = displayMessage(0, 4, "Host text");
    // Host display text is written to the selected keyset's display only; the default keyset's
    // matching display keeps its own text.
    model->CheckForExternalStateUpdates(text.data(), static_cast<std::uint32_t>(text.size()));
    EXPECT_EQ(model->DisplayAt(0, 4)->DefaultText().substr(0, 9), "Host text");
    EXPECT_NE(model->KeysetAt(0)->DisplayAt(0, 4)->DefaultText().substr(0, 9), "Host text");

    // Sets the control's value and sends the matching control message as the last one sent.
    model->SetControlValueAndDisplay(0, 2, ControlAxis::First, 1);
    EXPECT_EQ(model->ControlAt(0, 2)->Value(), 1);
    EXPECT_EQ(io.sent.back(), controlMessage(0, 2, 1));
}

TEST_F(Tessel_DriverModelDataTest, RenamingAnEncoderRedrawsTheEncoderNameLines) {
    auto model = modelWith({"A"});
    model->AddKeyset(keyset(*model, "Other", "Othr"));
    ASSERT_TRUE(model->SetSelectedKeysetIndex(1));
    Dict nameLine;
    nameLine.set(keys::VNL_Key_ActionType, std::int32_t{0x100002});
    // Display group 0 index 3 of layer 0 in both application keysets gets an action built from the
    // type 0x100002.
    for (std::uint32_t k : {1u, 2u}) {
        model->DisplayAt(k, 0, 0, 3)
            ->SetAction(actionFactory.CreateActionFromArchive(nameLine, nullptr));
    }
    io.sent.clear();
    // Renaming an encoder on the selected keyset's current layer sends exactly one message.
    model->ControlAt(1, 0, 3, 2)->SetUserName("Gain");
    EXPECT_EQ(model->ControlAt(1, 0, 3, 2)->DisplayableName(), "Gain");
    EXPECT_EQ(io.sent.size(), 1u);
    // Renames on another layer or on a keyset that is not selected send nothing.
    model->ControlAt(1, 1, 3, 2)->SetUserName("Other layer");
    model->ControlAt(2, 0, 3, 2)->SetUserName("Other keyset");
    EXPECT_EQ(io.sent.size(), 1u);
}

}  // namespace
}  // namespace driver_model_data_test
