// Application identity from window hints and installed desktop entries.

#include <gtest/gtest.h>

#include "platform/workspace/IdentityResolver.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/fixtures/desktop/XdgDataFolders.h"

namespace vnl::workspace {
namespace {

// Accepts only a literal of exactly four characters plus its terminating NUL, so fourCC("EdIt")
// passes the four letters and drops the NUL. A literal of any other length does not compile.
std::uint32_t fourCC(const char (&c)[5]) {
    return plist::fourCCFromString(std::string_view(c, 4));
}

// Reads an entry file kept in the source tree, rooted at VNL_SOURCE_DIR or else the working
// directory, so the TesselQV case is checked against that file's contents rather than text written
// in this test.
std::string shippedEntry(const char* relativePath) {
    const char* source = std::getenv("VNL_SOURCE_DIR");
    std::ifstream in(std::string(source != nullptr ? source : ".") + "/" + relativePath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a fresh fixture. Four entries go into the system folder and TesselQV's into the
// home folder, all before any DesktopEntryIndex is built.
class Identity : public ::testing::Test {
  protected:
    // The entries are written in the constructor so that every index a test builds afterwards
    // finds them at construction; the refresh test shows that later writes stay unseen until
    // refresh().
    Identity() {
        folders.writeEntry(folders.system(), "org.example.Editor.desktop",
                           "[Desktop Entry]\nType=Application\nName=Editor\n"
                           "X-AppSignature=EdIt\nX-AppVersion=2.1\n");
        folders.writeEntry(folders.system(), "sound-mixer.desktop",
                           "[Desktop Entry]\nType=Application\nName=Mixer\n"
                           "StartupWMClass=MixMaster\nX-AppSignature=MxMs\n");
        folders.writeEntry(folders.system(), "firefox.desktop",
                           "[Desktop Entry]\nType=Application\nName=Firefox\n");
        folders.writeEntry(folders.system(), "org.kde.dolphin.desktop",
                           "[Desktop Entry]\nType=Application\nName=Dolphin\n");
        folders.writeEntry(folders.home(), "TesselQV.desktop",
                           shippedEntry("app/TesselQV.desktop"));
    }

    test::XdgDataFolders folders;
};

// A table of window hints, each paired with the identity the resolver must derive from them
// through the fixture's entries.
TEST_F(Identity, FromWindowHintsThroughDesktopEntries) {
    DesktopEntryIndex index;
    IdentityResolver resolver(index);
    // The WindowHints initialisers are positional. Going by the case labels, they are: present,
    // GTK application id, KDE desktop file, WM_CLASS instance, WM_CLASS class, pid, Wayland
    // app_id, and the shell's match.
    struct Case {
        const char* what;
        WindowHints window;
        const char* bundleId;
        std::uint32_t signature;
        const char* version;  // nullptr: whatever the entry says
        const char* name;
    };
    // Precedence traced from the cases: with GTK id "org.example.Editor" and shell match
    // "sound-mixer", the GTK id wins; the shell id "window:12" names no entry, so class
    // "MixMaster" finds sound-mixer through StartupWMClass; with nothing matching, the class
    // ("XTerm") or else the instance ("tool") becomes both the bundle id and the name.
    const Case cases[] = {
        {"GTK application id",
         {true, "org.example.Editor", "", "editor", "Editor", 41},
         "org.example.Editor",
         fourCC("EdIt"),
         "2.1",
         "Editor"},
        {"GTK id without an entry",
         {true, "org.example.Gone", "", "gone", "Gone", 41},
         "org.example.Gone",
         kNoSignature,
         "",
         "Gone"},
        {"KDE desktop file",
         {true, "", "org.kde.dolphin", "dolphin", "dolphin", 41},
         "org.kde.dolphin",
         kNoSignature,
         "",
         "Dolphin"},
        {"KDE desktop file as a path",
         {true, "", "/usr/share/applications/org.kde.dolphin.desktop", "", "", 41},
         "org.kde.dolphin",
         kNoSignature,
         "",
         "Dolphin"},
        {"WM_CLASS by StartupWMClass",
         {true, "", "", "mixmaster", "MixMaster", 41},
         "sound-mixer",
         fourCC("MxMs"),
         "",
         "Mixer"},
        {"WM_CLASS by file name",
         {true, "", "", "Navigator", "Firefox", 41},
         "firefox",
         kNoSignature,
         "",
         "Firefox"},
        {"the configuration application",
         {true, "", "", "TesselQV", "TesselQV", 41},
         "TesselQV",
         fourCC("Tesl"),
         nullptr,
         "TesselQV"},
        // A native Wayland window names itself by its app id alone; the shell's
        // match finds the same entry as for the application's X window.
        {"the shell's match to an installed entry",
         {true, "", "", "mixer-bin", "mixer-bin", 41, "", "sound-mixer"},
         "sound-mixer",
         fourCC("MxMs"),
         "",
         "Mixer"},
        {"the shell's match after the GTK id",
         {true, "org.example.Editor", "", "", "", 41, "", "sound-mixer"},
         "org.example.Editor",
         fourCC("EdIt"),
         "2.1",
         "Editor"},
        {"the shell's invented id, no entry",
         {true, "", "", "mixmaster", "MixMaster", 41, "", "window:12"},
         "sound-mixer",
         fourCC("MxMs"),
         "",
         "Mixer"},
        {"no match", {true, "", "", "xterm", "XTerm", 41}, "XTerm", kNoSignature, "", "XTerm"},
        {"only an instance name", {true, "", "", "tool", "", 41}, "tool", kNoSignature, "", "tool"},
        {"a window without hints", {true, "", "", "", "", 41}, "", kNoSignature, "", ""},
        // A Wayland window's app_id: the native window names its entry, the
        // same application's XWayland window comes as its WM_CLASS class.
        {"native app_id naming an entry",
         {true, "", "", "", "", 41, "org.example.Editor"},
         "org.example.Editor",
         fourCC("EdIt"),
         "2.1",
         "Editor"},
        {"XWayland app_id by StartupWMClass",
         {true, "", "", "", "", 41, "MixMaster"},
         "sound-mixer",
         fourCC("MxMs"),
         "",
         "Mixer"},
        // KWin of Plasma 5 lists an X window under its class lower-cased.
        {"lower-cased app_id by StartupWMClass",
         {true, "", "", "", "", 41, "mixmaster"},
         "sound-mixer",
         fourCC("MxMs"),
         "",
         "Mixer"},
        {"app_id by file name", {true, "", "", "", "", 41, "Firefox"}, "firefox", kNoSignature, "", "Firefox"},
        {"app_id without an entry", {true, "", "", "", "", 41, "foot"}, "foot", kNoSignature, "", "foot"},
        {"no window", {}, "", kNoSignature, "", ""},
    };
    // SCOPED_TRACE attaches each case's label to any failure inside this iteration, so a failing
    // row can be identified.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppIdentity identity = resolver.resolve(c.window);
        EXPECT_EQ(identity.bundleId, c.bundleId);
        // Both signatures are compared as strings, so a failure prints four readable characters
        // instead of two integers.
        EXPECT_EQ(plist::fourCCToString(identity.signature), plist::fourCCToString(c.signature));
        // A null version skips the check; the TesselQV case's version depends on the shipped file.
        if (c.version != nullptr) {
            EXPECT_EQ(identity.shortVersion, c.version);
        }
        EXPECT_EQ(identity.name, c.name);
        // The pid passes straight through from the hints (41). The "no window" case, {}, has
        // present false and must give kNoProcess.
        EXPECT_EQ(identity.pid, c.window.present ? 41 : kNoProcess);
    }
}

// A home entry with the same file name replaces the system one, and Hidden=true removes it
// entirely. A subfolder becomes part of the id, and an entry of Type=Link is left out.
TEST_F(Identity, UsersEntriesOverrideAndHideTheSystemsOnes) {
    folders.writeEntry(folders.home(), "org.example.Editor.desktop",
                       "[Desktop Entry]\nType=Application\nName=My Editor\nX-AppSignature=MyEd\n");
    folders.writeEntry(folders.home(), "firefox.desktop",
                       "[Desktop Entry]\nType=Application\nName=Firefox\nHidden=true\n");
    folders.writeEntry(folders.system(), "vendor/tool.desktop",
                       "[Desktop Entry]\nType=Application\nName=Vendor Tool\n");
    folders.writeEntry(folders.system(), "site.desktop", "[Desktop Entry]\nType=Link\nName=Site\n");
    // The index is built only after the extra entries are written, so it reads all of them.
    DesktopEntryIndex index;

    ASSERT_NE(index.byId("org.example.Editor"), nullptr);
    EXPECT_EQ(index.byId("org.example.Editor")->name(), "My Editor");
    EXPECT_EQ(index.byId("org.example.Editor")->signature(), fourCC("MyEd"));
    EXPECT_EQ(index.byId("firefox"), nullptr) << "a hidden entry deletes the system's";
    // The class "Firefox" found the system firefox entry in the resolver test; the hidden home
    // copy removes it from this lookup as well.
    EXPECT_EQ(index.byFileName("Firefox"), nullptr);
    EXPECT_EQ(index.byId("site"), nullptr) << "a link names no application";
    ASSERT_NE(index.byId("vendor-tool"), nullptr) << "folders join the id with '-'";
}

// The resolver is built on the index once. After refresh(), the same resolver finds the new entry
// through StartupWMClass=NewApp.
TEST_F(Identity, AnEntryInstalledLaterIsFoundAfterARefresh) {
    DesktopEntryIndex index;
    IdentityResolver resolver(index);
    WindowHints window{true, "", "", "newapp", "NewApp", 7};
    // Before the refresh, no entry matches class "NewApp", so there is no signature.
    EXPECT_EQ(resolver.resolve(window).signature, kNoSignature);

    folders.writeEntry(folders.home(), "com.example.NewApp.desktop",
                       "[Desktop Entry]\nType=Application\nName=New\nStartupWMClass=NewApp\n"
                       "X-AppSignature=NwAp\n");
    // Without this call the index keeps what it read when it was constructed.
    index.refresh();

    AppIdentity identity = resolver.resolve(window);
    EXPECT_EQ(identity.bundleId, "com.example.NewApp");
    EXPECT_EQ(identity.signature, fourCC("NwAp"));
}

// The text uses CRLF line ends, a comment line, spaces around '=', the escapes \s and \\, and a
// localised key. The [Desktop Action New] group that follows must not override X-AppVersion, so
// the version stays "1.0\beta" rather than "9".
TEST(DesktopEntry, ReadsOnlyTheMainGroupAndItsPlainKeys) {
    auto entry = DesktopEntry::parse(
        "# comment\r\n[Desktop Entry]\r\nType = Application\r\nName=Sound\\sEditor\r\n"
        "Name[de]=Klangeditor\r\nX-AppSignature=Snd \r\nX-AppVersion=1.0\\\\beta\r\n"
        "Icon=/usr/share/sound.png\r\n"
        "[Desktop Action New]\r\nName=New Window\r\nX-AppVersion=9\r\n",
        "sound");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->usable());
    EXPECT_EQ(entry->name(), "Sound Editor");
    EXPECT_EQ(entry->shortVersion(), "1.0\\beta");
    EXPECT_EQ(entry->icon(), "/usr/share/sound.png");
    EXPECT_EQ(entry->signature(), kNoSignature) << "\"Snd\" after trimming is three characters";
}

// Three inputs are refused: text without a group header, empty text, and text over the size limit.
// An entry without Type parses but is not usable.
TEST(DesktopEntry, RefusesWhatIsNoEntry) {
    EXPECT_FALSE(DesktopEntry::parse("Name=Loose key\n", "loose"));
    EXPECT_FALSE(DesktopEntry::parse("", "empty"));
    // The Name value alone is kMaxFileSize characters, so with the header the whole text is longer
    // than the limit.
    std::string huge =
        "[Desktop Entry]\nType=Application\nName=" + std::string(DesktopEntry::kMaxFileSize, 'x') +
        "\n";
    EXPECT_FALSE(DesktopEntry::parse(huge, "huge"));
    auto noType = DesktopEntry::parse("[Desktop Entry]\nName=No type\n", "untyped");
    ASSERT_TRUE(noType);
    EXPECT_FALSE(noType->usable());
}

}  // namespace
}  // namespace vnl::workspace
