// The built-in command list: filtering per control kind, the application key,
// the modifier names, and malformed entries left out one by one.

#include <gtest/gtest.h>

#include <syslog.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/model/BuiltInCommandFile.h"
#include "app/model/BuiltInCommandList.h"
#include "app/model/TesselKeyset.h"
#include "app/model/TesselModelData.h"
#include "platform/log/Log.h"
#include "platform/plist/Xml.h"

namespace vnl::app {
namespace {

// Wraps entries in a plist root dictionary; the tests put one key per application inside it, each
// followed by that application's array of groups.
std::string document(const std::string& entries) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + entries +
           "</dict></plist>";
}

// Builds one command dictionary from a name and a usage word; `rest` carries the mode and either a
// procedure or a key code with modifiers, so a test can leave those keys out or give them the
// wrong kind of value.
std::string command(const std::string& name, const std::string& usage, const std::string& rest) {
    return "<dict><key>CommandName</key><string>" + name + "</string><key>Usage</key><string>" +
           usage + "</string>" + rest + "</dict>";
}

std::string group(const std::string& name, const std::string& commands) {
    return "<dict><key>GroupName</key><string>" + name + "</string><key>Commands</key><array>" +
           commands + "</array></dict>";
}

// kProc12 is a mode-1 command naming procedure 12; kKeyB is a mode-0 command with key code 11 and
// the modifier string "cmd", which reads back as flag 0x100000.
const std::string kProc12 =
    "<key>Mode</key><integer>1</integer><key>Proc</key><integer>12</integer>";
const std::string kKeyB =
    "<key>Mode</key><integer>0</integer><key>KeyCode</key><integer>11</integer>"
    "<key>Modifiers</key><string>cmd</string>";

// Writes a group as "name:count", or as its bare name when isSeparator() holds, so one vector
// comparison checks order, membership and counts together.
std::vector<std::string> names(const std::vector<BuiltInCommandGroup>& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups) {
        out.push_back(g.name + (g.isSeparator() ? "" : ":" + std::to_string(g.commands.size())));
    }
    return out;
}

TEST(BuiltInCommandList, KeepsTheGroupsAndCommandsOfOneKindInFileOrder) {
    const std::string file = document(
        "<key>org.example.editor</key><array>" +
        group("Colour", command("Reset", "button", kProc12) + command("Hue", "encoder", kProc12) +
                            command("Blade", "button", kKeyB)) +
        group("Knobs only", command("Level", "encoder", kProc12)) +
        "<dict><key>GroupName</key><string>_______</string></dict>" +
        group("_______", command("Odd", "encoder", kProc12)) +
        group("Marks", command("In", "button", kKeyB)) + "</array>" +
        "<key>other.app</key><array>" + group("Elsewhere", command("X", "button", kProc12)) +
        "</array>");
    // Only the array under "org.example.editor" is read, so the "other.app" group never shows up.
    const BuiltInCommandList list(file, "org.example.editor");

    const auto buttons = list.groupsFor("button");
    // A group with no command of the asked usage drops out ("Knobs only" here, "Marks" for
    // encoders), while both groups named "_______" stay in each list; Colour keeps Reset and Blade
    // in file order and skips Hue.
    EXPECT_EQ(names(buttons),
              (std::vector<std::string>{"Colour:2", "_______", "_______", "Marks:1"}));
    EXPECT_EQ(buttons[0].commands[0].name, "Reset");
    EXPECT_EQ(buttons[0].commands[0].mode, 1);
    EXPECT_EQ(buttons[0].commands[0].procedure, 12);
    // Blade comes from kKeyB: key code 11 and flag 0x100000 parsed from "cmd".
    EXPECT_EQ(buttons[0].commands[1].keyCode, 11);
    EXPECT_EQ(buttons[0].commands[1].modifiers, 0x100000u);
    // The "_______" group that holds the encoder command Odd shows a count, ":1", here but prints
    // bare in the button list.
    EXPECT_EQ(names(list.groupsFor("encoder")),
              (std::vector<std::string>{"Colour:1", "Knobs only:1", "_______", "_______:1"}));
    // No command has the usage "Button", so only the two "_______" groups remain.
    EXPECT_EQ(names(list.groupsFor("Button")), (std::vector<std::string>{"_______", "_______"}))
        << "the usage word is compared exactly";
    // An application key absent from the file gives no groups at all, not even the "_______" ones.
    EXPECT_TRUE(BuiltInCommandList(file, "missing.app").groupsFor("button").empty());
}

TEST(BuiltInCommandList, MalformedEntriesAreLeftOutOneByOneWithALogLine) {
    // Group 1 is a string. In "Good", command 1 gives mode and procedure as digit strings, " 42 "
    // with its spaces, and is kept. Command 2 is a bare integer. Commands 3 to 6 have a text mode,
    // no procedure, procedure 99999999999 and integer modifiers. Command 7 is kept. Command 8 has
    // an integer name. Groups 3 and 4 have a mistyped name or command list. Group 5 still follows.
    const std::string file = document(
        "<key>app</key><array>"
        "<string>not a group</string>" +
        group("Good",
              command("Digits", "button",
                      "<key>Mode</key><string>1</string><key>Proc</key><string> 42 </string>") +
                  "<integer>3</integer>" +
                  command("Mode as text", "button", "<key>Mode</key><string>one</string>") +
                  command("No proc", "button", "<key>Mode</key><integer>2</integer>") +
                  command("Huge proc", "button",
                          "<key>Mode</key><integer>1</integer><key>Proc</key>"
                          "<integer>99999999999</integer>") +
                  command("Bad modifiers", "button",
                          "<key>Mode</key><integer>0</integer><key>KeyCode</key>"
                          "<integer>1</integer><key>Modifiers</key><integer>3</integer>") +
                  command("Wide key", "button",
                          "<key>Mode</key><integer>0</integer><key>KeyCode</key>"
                          "<integer>65547</integer>") +
                  "<dict><key>CommandName</key><integer>5</integer><key>Usage</key>"
                  "<string>button</string><key>Mode</key><integer>1</integer>"
                  "<key>Proc</key><integer>1</integer></dict>") +
        "<dict><key>GroupName</key><array/><key>Commands</key><array/></dict>"
        "<dict><key>GroupName</key><string>Commands not a list</string><key>Commands</key>"
        "<string>x</string></dict>" +
        group("Later", command("Still here", "button", kKeyB)) + "</array>");
    // The capture must exist before the list is read, because entries are reported during the
    // read.
    log::Capture capture;
    const auto groups = BuiltInCommandList(file, "app").groupsFor("button");

    ASSERT_EQ(names(groups), (std::vector<std::string>{"Good:2", "Later:1"}));
    EXPECT_EQ(groups[0].commands[0].name, "Digits");
    EXPECT_EQ(groups[0].commands[0].procedure, 42);
    EXPECT_EQ(groups[0].commands[1].name, "Wide key");
    // 65547 is 0x1000B, and keeping its low 16 bits leaves 0xB, that is 11.
    EXPECT_EQ(groups[0].commands[1].keyCode, 11) << "the low 16 bits of the key code";
    EXPECT_EQ(groups[0].commands[1].modifiers, 0u) << "no modifiers without a string";
    // Each bad entry is named (the log's rate limit may fold later lines of
    // one kind into a count).
    for (const char* line :
         {"group 1 left out", "command 2 of group 2 left out", "command 3 of group 2 left out",
          "group 3 left out", "group 4 left out"}) {
        // Entries are counted from one over the whole array, so the bare integer inside Good is
        // command 2. Only the first two bad commands of the group are checked by number.
        EXPECT_TRUE(capture.contains(line)) << line << "\n" << capture.all();
    }
}

// Failure at three levels: text that is not XML, a plist whose root is an array rather than a
// dictionary, and an application entry that is a string instead of an array. Each gives an empty
// list, as does a path that does not exist.
TEST(BuiltInCommandList, AnUnusableDocumentGivesAnEmptyList) {
    for (const std::string& file :
         {std::string("not xml"), std::string(R"(<plist version="1.0"><array/></plist>)"),
          document("<key>app</key><string>x</string>")}) {
        EXPECT_TRUE(BuiltInCommandList(file, "app").groupsFor("button").empty()) << file;
    }
    EXPECT_TRUE(
        BuiltInCommandList::read("/nonexistent/list.xml", "app").groupsFor("button").empty());
}

// Many panes ask at every keyset change: a missing file is one log line, and
// a file that appears or changes is read again.
TEST(BuiltInCommandFile, LogsAMissingFileOnceAndFollowsTheFile) {
    // The process id keeps concurrent runs of the suite out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("builtin-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    BuiltInCommandFile file(folder / BuiltInCommandList::kFileName);
    // Counts every "none" message; each new search starts one past the last hit.
    const auto lines = [](const log::Capture& capture) {
        const std::string all = capture.all();
        std::size_t count = 0;
        for (auto at = all.find("built-in commands: none"); at != std::string::npos;
             at = all.find("built-in commands: none", at + 1)) {
            ++count;
        }
        return count;
    };
    {
        log::Capture capture;
        // Thirty-six queries against the missing file stand for many panes asking, and they must
        // produce exactly one log line.
        for (int pane = 0; pane < 36; ++pane) {
            EXPECT_TRUE(file.listFor("app").groupsFor("button").empty());
        }
        EXPECT_EQ(lines(capture), 1u) << capture.all();
    }
    // Rewrites the file at the same path with one group "G". The temporary stream is flushed and
    // closed at the end of the statement, before the next listFor reads the file.
    const auto write = [&](const std::string& commands) {
        std::ofstream(file.path(), std::ios::trunc)
            << document("<key>app</key><array>" + group("G", commands) + "</array>");
    };
    write(command("One", "button", kProc12));
    EXPECT_EQ(names(file.listFor("app").groupsFor("button")), std::vector<std::string>{"G:1"});
    // The same path now has new contents, and the query must see two commands rather than the
    // first reading.
    write(command("One", "button", kProc12) + command("Two", "button", kProc12));
    EXPECT_EQ(names(file.listFor("app").groupsFor("button")), std::vector<std::string>{"G:2"});
    // A key that the file read does not contain still gives an empty list.
    EXPECT_TRUE(file.listFor("other").groupsFor("button").empty());

    // Deleting the folder makes the file missing again after it had been found. Two queries then
    // add one line, not two.
    std::filesystem::remove_all(folder);
    log::Capture capture;
    EXPECT_TRUE(file.listFor("app").groupsFor("button").empty());
    EXPECT_TRUE(file.listFor("app").groupsFor("button").empty());
    EXPECT_EQ(lines(capture), 1u) << "missing again: said once more";
}

TEST(BuiltInCommandList, ModifierStrings) {
    const struct {
        const char* text;
        std::uint64_t flags;
    } cases[] = {
        {"cmdshift", 0x120000}, {"shiftcmd", 0x120000},        {"cmd shift", 0}, {"Cmd", 0},
        {"ctrlopt", 0xC0000},   {"cmdshiftoptctrl", 0x1E0000}, {"", 0},
    };
    // Modifier words are joined with no separator, in any order. "cmdshift" and "shiftcmd" both
    // give 0x120000, which is 0x100000 + 0x20000, and "cmdshiftoptctrl" adds the 0xC0000 of
    // "ctrlopt". A space, a capital letter, an empty string or a null pointer gives 0.
    for (const auto& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(BuiltInCommandList::parseModifierString(&text), c.flags) << c.text;
    }
    EXPECT_EQ(BuiltInCommandList::parseModifierString(nullptr), 0u);
}

TEST(BuiltInCommandList, KeysetsAreLookedUpByBundleIdentifierElseBySignature) {
    TesselModelData model;
    TesselKeyset keyset("Editor", plist::fourCCFromString("ATve"), "org.example.editor", &model);
    // The bundle identifier is the key while it is set and non-empty. Both an absent and an empty
    // identifier fall back to the four-character signature as text.
    EXPECT_EQ(BuiltInCommandList::keyFor(keyset), "org.example.editor");
    keyset.setBundleID(std::nullopt);
    EXPECT_EQ(BuiltInCommandList::keyFor(keyset), "ATve");
    keyset.setBundleID("");
    EXPECT_EQ(BuiltInCommandList::keyFor(keyset), "ATve");
}

// The list the application ships names only procedures the driver runs for
// the kind of control that carries them.
TEST(BuiltInCommandList, TheShippedListOffersOnlyProceduresTheDriverRuns) {
    // The shipped file is found through VNL_SOURCE_DIR; when that variable is unset the test fails
    // outright instead of skipping.
    const char* source = std::getenv("VNL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path file =
        std::filesystem::path(source) / "app/resources" / BuiltInCommandList::kFileName;
    // Procedures allowed per usage are assembled from single values and ranges below. "ring" and
    // "wheel" share one set.
    std::set<std::int64_t> button{11, 12, 13, 21, 22, 23, 34, 35, 39, 40, 44, 45, 0x2C0, 0x400};
    std::set<std::int64_t> encoder{10, 20, 37, 42, 47, 49, 50, 257};
    std::set<std::int64_t> trackball{4, 5, 6, 14, 15, 16, 512, 513, 514, 515};
    for (std::int64_t p = 51; p <= 61; ++p)
        button.insert(p);
    for (std::int64_t p : {256, 271, 272, 273, 274, 275, 279, 280, 284, 292, 295, 296})
        button.insert(p);
    for (std::int64_t p = 258; p <= 265; ++p)
        button.insert(p);
    for (std::int64_t p = 520; p <= 531; ++p)
        button.insert(p);
    for (std::int64_t p = 4; p <= 9; ++p)
        encoder.insert(p);
    for (std::int64_t p = 14; p <= 19; ++p)
        encoder.insert(p);
    for (std::int64_t p : {276, 277, 278, 287, 288, 289, 516, 517, 518, 519})
        encoder.insert(p);
    // The shuttle runs by application; only the Pro Tools keypad has numbers.
    const std::set<std::int64_t> ring{0, 0x500, 0x501};
    const struct {
        const char* usage;
        const std::set<std::int64_t>& procedures;
    } kinds[] = {{"button", button}, {"encoder", encoder}, {"trackball", trackball}, {"ring", ring},
                 {"wheel", ring},    {"lcd", {0x300}},     {"led", {0x301}}};

    log::Capture capture;
    std::size_t commands = 0;
    for (const char* application : {"com.apple.finalcutpro", "com.apple.color",
                                    "com.apple.FinalCut", "com.digidesign.ProTools", "ATve"}) {
        // Each application key is read from the file separately, and each of its usages is checked
        // against its own set.
        const BuiltInCommandList list = BuiltInCommandList::read(file, application);
        for (const auto& kind : kinds) {
            for (const auto& group : list.groupsFor(kind.usage)) {
                for (const auto& c : group.commands) {
                    ++commands;
                    // Mode-0 commands carry a keystroke instead of a procedure, so only non-zero
                    // modes are checked.
                    if (c.mode != 0) {
                        EXPECT_TRUE(kind.procedures.contains(c.procedure))
                            << application << " " << kind.usage << " " << c.name;
                    }
                }
            }
        }
    }
    // A non-zero count proves the file was found and parsed. The empty capture proves that no
    // entry was left out and that no missing-file line was written.
    EXPECT_GT(commands, 0u);
    EXPECT_EQ(capture.all(), "");
}

}  // namespace
}  // namespace vnl::app
