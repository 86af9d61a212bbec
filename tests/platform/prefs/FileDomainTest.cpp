#include "platform/prefs/FileDomain.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/plist/Xml.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/support/Occurrences.h"

namespace vnl::prefs {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

// Every behaviour holds alike for a domain that reads the file at every call
// and for one that keeps its last reading.
class FileDomainTest : public ::testing::TestWithParam<FileDomain::Memory> {
  protected:
    FileDomainTest()
        : root_(makeTempDir()), config_(root_ / "config"), env_("XDG_CONFIG_HOME", config_) {}
    ~FileDomainTest() override { fs::remove_all(root_); }

    static fs::path makeTempDir() {
        std::string pattern = (fs::temp_directory_path() / "vnl-prefs-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        return pattern;
    }

    void writeRaw(const std::string& text) {
        fs::create_directories(config_);
        std::ofstream(config_ / "com.varnel.TesselQV.plist") << text;
    }

    std::unique_ptr<FileDomain> open() const {
        return FileDomain::open("com.varnel.TesselQV", GetParam());
    }

    // The files in the settings folder, the lock the writes share left out.
    std::vector<std::string> filesThere() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(config_)) {
            if (entry.path().filename() != ".com.varnel.TesselQV.plist.lock") {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string readRaw() const {
        std::ifstream in(config_ / "com.varnel.TesselQV.plist");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    fs::path root_;
    fs::path config_;
    ScopedEnv env_;
};

TEST_P(FileDomainTest, WritesTheDomainFileUnderXdgConfigHomeAndReadsItBack) {
    auto domain = open();
    ASSERT_TRUE(domain);
    EXPECT_EQ(domain->path(), (config_ / "com.varnel.TesselQV.plist").string());

    plist::Dict all;
    all.set("VNLIPAdr", plist::Value("127.0.0.1"));
    all.set("VNLEnetPrt", plist::Value(std::int64_t{23}));
    // Large enough to take many reads of the file.
    all.set("Large", plist::Value(std::string(300000, 'x')));
    ASSERT_TRUE(domain->write(all));
    EXPECT_TRUE(fs::is_regular_file(domain->path()));
    EXPECT_EQ(domain->dictionary(), all);

    // Another handle (as in another program) sees the same values.
    auto reader = FileDomain::open("com.varnel.TesselQV");
    EXPECT_EQ(reader->value("VNLEnetPrt"), plist::Value(std::int64_t{23}));
    EXPECT_FALSE(reader->value("VNLStandaloneKD"));
}

TEST_P(FileDomainTest, SetValueKeepsTheOtherValuesAndLeavesNoTemporaryFiles) {
    auto domain = open();
    ASSERT_TRUE(domain->setValue("VNLIPAdr", plist::Value("127.0.0.1")));
    ASSERT_TRUE(domain->setValue("VNLEnetPrt", plist::Value(std::int64_t{5004})));
    ASSERT_TRUE(domain->setValue("VNLIPAdr", plist::Value("::1")));

    const plist::Dict all = domain->dictionary();
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(*all.string("VNLIPAdr"), "::1");
    EXPECT_EQ(all.int64("VNLEnetPrt"), 5004);
    EXPECT_EQ(filesThere(), std::vector<std::string>{"com.varnel.TesselQV.plist"});
}

TEST_P(FileDomainTest, SetValuesChangesSeveralKeysInOneWriteAndKeepsTheOthers) {
    auto domain = open();
    ASSERT_TRUE(domain->setValue("VNLUserGuideDir", plist::Value("/usr/share/doc")));
    plist::Dict values;
    values.set("VNLIPAdr", plist::Value("127.0.0.5"));
    values.set("VNLEnetPrt", plist::Value(std::int64_t{23}));
    ASSERT_TRUE(domain->setValues(values));

    const plist::Dict all = domain->dictionary();
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(*all.string("VNLIPAdr"), "127.0.0.5");
    EXPECT_EQ(all.int64("VNLEnetPrt"), 23);
    EXPECT_EQ(*all.string("VNLUserGuideDir"), "/usr/share/doc");
}

TEST_P(FileDomainTest, MissingFileHasNoValuesAndIsNotLogged) {
    log::Capture capture;
    auto domain = open();
    EXPECT_FALSE(domain->value("VNLIPAdr"));
    EXPECT_TRUE(domain->dictionary().empty());
    EXPECT_EQ(capture.all(), "");
}

TEST_P(FileDomainTest, MalformedFileHasNoValuesIsLoggedAndIsNotOverwrittenByOneValue) {
    for (const char* bad : {"<?xml version=\"1.0\"?><plist><dict><key>VNLIPAdr</key>",
                            "<plist version=\"1.0\"><array/></plist>"}) {
        SCOPED_TRACE(bad);
        writeRaw(bad);
        log::Capture capture;
        auto domain = open();
        EXPECT_FALSE(domain->value("VNLIPAdr"));
        EXPECT_TRUE(capture.contains("is malformed"));
        EXPECT_FALSE(domain->setValue("VNLIPAdr", plist::Value("127.0.0.1")));
        EXPECT_FALSE(domain->setValues(plist::Dict()));
        EXPECT_EQ(readRaw(), bad);
    }
}

TEST_P(FileDomainTest, WriteReplacesAMalformedFile) {
    writeRaw("not a plist");
    auto domain = open();
    plist::Dict all;
    all.set("VNLHardwareStyle", plist::Value(std::int64_t{1}));
    ASSERT_TRUE(domain->write(all));
    EXPECT_EQ(domain->dictionary(), all);
}

// The head of the file is told before the whole is read: here the whole is
// past the size cap (a sparse file) and refused, yet the watch heard of the
// address at its start. The dictionary returned stays the authority.
TEST_P(FileDomainTest, AWatchHearsOfTheHeadBeforeTheWholeFileIsRead) {
    auto domain = open();
    ASSERT_TRUE(domain);
    plist::Dict all;
    all.set("VNLIPAdr", plist::Value("127.0.0.1"));
    all.set("Padding", plist::Value(std::string(256 * 1024, 'x')));
    ASSERT_TRUE(domain->write(all));

    std::vector<std::string> told;
    const plist::ValueWatch watch{1, [&](auto keys, const plist::Value&) {
                                      told.emplace_back(keys.back());
                                  }};
    EXPECT_EQ(domain->watchedDictionary(watch), all);
    EXPECT_NE(std::find(told.begin(), told.end(), "Padding"), told.end());

    told.clear();
    constexpr std::uintmax_t kPastTheCap = 600u * 1024u * 1024u;
    fs::resize_file(domain->path(), kPastTheCap);
    log::Capture log;
    EXPECT_TRUE(domain->watchedDictionary(watch).empty());
    EXPECT_TRUE(log.contains("Cannot read the preference file"));
    EXPECT_EQ(told, std::vector<std::string>{"VNLIPAdr"});
}

TEST(FileDomainName, OnlyPlainDomainNamesAreTaken) {
    for (const char* good : {"com.varnel.TesselQV", "a", "org.example.my-app_2"}) {
        EXPECT_TRUE(FileDomain::isValidName(good)) << good;
    }
    log::Capture capture;
    for (const char* bad : {"", "../etc/passwd", "com/varnel", "a..b", ".hidden", "-x",
                            "com.varnel TesselQV", "caf\xc3\xa9", "a\nb"}) {
        EXPECT_FALSE(FileDomain::isValidName(bad)) << bad;
        EXPECT_EQ(FileDomain::open(bad), nullptr) << bad;
    }
    EXPECT_FALSE(FileDomain::isValidName(std::string(201, 'a')));
    EXPECT_TRUE(capture.contains("Refused the preference domain name"));
}

TEST_P(FileDomainTest, FallsBackToHomeConfigWhenXdgConfigHomeIsNotAbsolute) {
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    ScopedEnv home("HOME", root_.string());
    EXPECT_EQ(FileDomain::configDirectory(), (root_ / ".config").string());
    auto domain = open();
    ASSERT_TRUE(domain->setValue("VNLUserGuideDir", plist::Value("/usr/share/doc")));
    EXPECT_TRUE(fs::exists(root_ / ".config" / "com.varnel.TesselQV.plist"));
}

// A reader in another process, re-reading while the domain is rewritten over
// and over, must only ever see a complete domain: the old one or the new one.
TEST_P(FileDomainTest, ReaderInAnotherProcessNeverSeesAPartialFile) {
    auto domain = open();
    auto version = [](std::int64_t n) {
        plist::Dict all;
        all.set("Version", plist::Value(n));
        // Large enough that writing it takes many write() calls.
        all.set("Filler", plist::Value(std::string(256 * 1024, static_cast<char>('a' + n % 26))));
        all.set("Check", plist::Value(n * 7));
        return all;
    };
    ASSERT_TRUE(domain->write(version(0)));

    int stopPipe[2];
    ASSERT_EQ(pipe(stopPipe), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        close(stopPipe[1]);
        int reads = 0;
        for (;;) {
            const plist::Dict all = domain->dictionary();
            const auto n = all.int64("Version");
            const std::string* filler = all.string("Filler");
            if (!n || !filler || all.int64("Check") != *n * 7 || filler->size() != 256 * 1024 ||
                filler->find_first_not_of(static_cast<char>('a' + *n % 26)) != std::string::npos) {
                _exit(1);
            }
            ++reads;
            pollfd stop{stopPipe[0], POLLIN, 0};
            if (poll(&stop, 1, 0) > 0) {
                _exit(reads > 0 ? 0 : 2);
            }
        }
    }
    close(stopPipe[0]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (std::int64_t n = 1; n <= 150 && std::chrono::steady_clock::now() < end; ++n) {
        ASSERT_TRUE(domain->write(version(n)));
    }
    close(stopPipe[1]);
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the reader saw an incomplete domain";
}

// Another program replaces the file, or a user edits it in place: the next
// read sees it, and the next write keeps what the other wrote.
TEST_P(FileDomainTest, ReadsAndWritesFollowTheFileAsOthersChangeIt) {
    auto domain = open();
    ASSERT_TRUE(domain->setValue("VNLIPAdr", plist::Value("127.0.0.1")));
    EXPECT_EQ(domain->value("VNLIPAdr"), plist::Value("127.0.0.1"));

    auto other = FileDomain::open("com.varnel.TesselQV");
    ASSERT_TRUE(other->setValue("VNLEnetPrt", plist::Value(std::int64_t{5004})));
    EXPECT_EQ(domain->value("VNLEnetPrt"), plist::Value(std::int64_t{5004}));

    ASSERT_TRUE(domain->setValue("VNLHardwareStyle", plist::Value(std::int64_t{1})));
    const plist::Dict stored = other->dictionary();
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.int64("VNLEnetPrt"), 5004);

    writeRaw(plist::writeXml(plist::Dict{}));
    EXPECT_FALSE(domain->value("VNLIPAdr"));
    EXPECT_TRUE(domain->dictionary().empty());
}

// A malformed file is reported once, until the file changes, however often
// it is read (a domain that keeps nothing reads it at every call).
TEST_P(FileDomainTest, AMalformedFileIsReportedOncePerVersionOfIt) {
    const auto countReports = [](const log::Capture& capture) {
        return test_support::occurrences(capture.all(), "is malformed");
    };
    writeRaw("<plist version=\"1.0\"><dict><key>VNLIPAdr</key>");
    log::Capture capture;
    auto domain = open();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(domain->value("VNLIPAdr"));
        EXPECT_TRUE(domain->dictionary().empty());
        EXPECT_TRUE(domain->unreadable());
    }
    EXPECT_EQ(countReports(capture), 1u);
    writeRaw("<plist version=\"1.0\"><array/></plist>");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(domain->value("VNLIPAdr"));
    }
    EXPECT_EQ(countReports(capture), 2u);
}

// The writer moves a damaged file aside whole, under a name that says so,
// and goes on with an empty domain that takes writes; a second damaged file
// in the same second gets a name of its own, so no copy is ever replaced.
TEST_P(FileDomainTest, AnUnreadableFileIsSetAsideWholeAndTheDomainStartsAfresh) {
    const std::string cut = "<?xml version=\"1.0\"?><plist><dict><key>VNLModelData</key><di";
    std::vector<std::string> kept;
    for (const std::string& damaged : {cut, std::string("not a plist")}) {
        SCOPED_TRACE(damaged);
        writeRaw(damaged);
        auto domain = open();
        ASSERT_TRUE(domain->unreadable());
        const auto aside = domain->setAsideUnreadable();
        ASSERT_TRUE(aside);
        kept.push_back(*aside);
        EXPECT_EQ(fs::path(*aside).parent_path(), config_);
        EXPECT_NE(fs::path(*aside).filename().string().find("com.varnel.TesselQV.damaged-"),
                  std::string::npos);
        std::ifstream copy(*aside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), damaged);
        EXPECT_FALSE(fs::exists(config_ / "com.varnel.TesselQV.plist"));
        EXPECT_FALSE(domain->unreadable());
        EXPECT_TRUE(domain->dictionary().empty());
        ASSERT_TRUE(domain->setValue("VNLIPAdr", plist::Value("127.0.0.1")));
        EXPECT_EQ(open()->value("VNLIPAdr"), plist::Value("127.0.0.1"));
        // A readable domain stays where it is.
        EXPECT_FALSE(domain->setAsideUnreadable());
        EXPECT_TRUE(fs::exists(config_ / "com.varnel.TesselQV.plist"));
    }
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_TRUE(fs::exists(kept[0]));
}

TEST_P(FileDomainTest, AMissingDomainIsNeitherUnreadableNorSetAside) {
    auto domain = open();
    EXPECT_FALSE(domain->unreadable());
    EXPECT_FALSE(domain->setAsideUnreadable());
}

// A write that fails (here: past the process's file size limit) leaves the
// domain reading what the file still holds, not what was not written, and
// no temporary file behind.
TEST_P(FileDomainTest, AFailedWriteChangesNothingRead) {
    auto domain = open();
    ASSERT_TRUE(domain->setValue("VNLIPAdr", plist::Value("127.0.0.1")));
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    log::Capture capture;
    const bool written = domain->setValue("VNLIPAdr", plist::Value(std::string(256 * 1024, 'x')));
    const bool added = domain->setValue("VNLNew", plist::Value(std::string(256 * 1024, 'y')));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, ignored);

    EXPECT_FALSE(written);
    EXPECT_FALSE(added);
    EXPECT_TRUE(capture.contains("Cannot write the preference file"));
    EXPECT_EQ(domain->value("VNLIPAdr"), plist::Value("127.0.0.1"));
    EXPECT_FALSE(domain->value("VNLNew"));
    EXPECT_EQ(domain->dictionary().size(), 1u);
    EXPECT_EQ(filesThere(), std::vector<std::string>{"com.varnel.TesselQV.plist"});
}

// A write killed halfway leaves its temporary file; the writer's next start
// removes such files, and no other file whatever its name.
TEST_P(FileDomainTest, TheWriterRemovesWhatWritesCutShortLeftAndNothingElse) {
    auto domain = open();
    ASSERT_TRUE(domain->setValue("VNLIPAdr", plist::Value("127.0.0.1")));
    const char* const left[] = {".com.varnel.TesselQV.plist.Ab12Cd",
                                ".com.varnel.TesselQV.plist.zzzzzz"};
    const char* const kept[] = {
        ".com.varnel.TesselQV.plist.Ab12C",   ".com.varnel.TesselQV.plist.Ab12Cd7",
        ".com.varnel.TesselQV.plist.Ab-2Cd",  ".com.varnel.TesselQV.plist.Ab12\xc3\xa9",
        ".com.varnel.Other.plist.Ab12Cd",     "com.varnel.TesselQV.plist.Ab12Cd",
        ".com.varnel.TesselQV.plistXAb12Cd",  ".com.varnel.TesselQVX.plist.Ab12Cd",
    };
    for (const char* file : left) {
        std::ofstream(config_ / file) << "<?xml version=\"1.0\"";
    }
    for (const char* file : kept) {
        std::ofstream(config_ / file) << "someone else's";
    }
    fs::create_directory(config_ / ".com.varnel.TesselQV.plist.Dir123");
    const fs::path elsewhere = root_ / "elsewhere";
    std::ofstream(elsewhere) << "not ours";
    fs::create_symlink(elsewhere, config_ / ".com.varnel.TesselQV.plist.Lnk123");

    log::Capture capture;
    EXPECT_EQ(domain->removeAbandonedWrites(), std::size(left));
    EXPECT_TRUE(capture.contains("Removed 2 temporary file(s) of com.varnel.TesselQV.plist"))
        << capture.all();
    for (const char* file : left) {
        EXPECT_FALSE(fs::exists(config_ / file)) << file;
    }
    for (const char* file : kept) {
        EXPECT_TRUE(fs::exists(config_ / file)) << file;
    }
    EXPECT_TRUE(fs::is_directory(config_ / ".com.varnel.TesselQV.plist.Dir123"));
    EXPECT_TRUE(fs::is_symlink(config_ / ".com.varnel.TesselQV.plist.Lnk123"));
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_EQ(domain->value("VNLIPAdr"), plist::Value("127.0.0.1"));
    EXPECT_EQ(domain->removeAbandonedWrites(), 0u);
}

// Two copies of the writing program on one settings folder: one stores
// again and again while the other starts and removes what killed writes
// left. No live write loses its temporary file, so every store succeeds.
TEST_P(FileDomainTest, AStartRemovesNoTemporaryFileOfAnotherProgramsWriteUnderWay) {
    constexpr int kStores = 24;
    auto domain = open();
    ASSERT_TRUE(domain->setValue("VNLIPAdr", plist::Value("127.0.0.1")));
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        plist::Dict all;
        for (int n = 0; n < kStores; ++n) {
            all.set("Version", plist::Value(std::int64_t{n}));
            // Large enough that each store takes many write() calls.
            all.set("Filler", plist::Value(std::string(512 * 1024, 'm')));
            if (!domain->write(all)) {
                _exit(1);
            }
        }
        _exit(0);
    }
    const auto starting = open();
    std::size_t removed = 0;
    int status = 0;
    while (waitpid(writer, &status, WNOHANG) == 0) {
        removed += starting->removeAbandonedWrites();
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a store of the other program failed";
    EXPECT_EQ(removed, 0u);
    EXPECT_EQ(domain->dictionary().int64("Version"), kStores - 1);
    EXPECT_EQ(filesThere(), std::vector<std::string>{"com.varnel.TesselQV.plist"});
}

INSTANTIATE_TEST_SUITE_P(Memories, FileDomainTest,
                         ::testing::Values(FileDomain::Memory::None,
                                           FileDomain::Memory::LastReading),
                         [](const ::testing::TestParamInfo<FileDomain::Memory>& info) {
                             return info.param == FileDomain::Memory::None ? "ReadEveryCall"
                                                                           : "KeepLastReading";
                         });

}  // namespace
}  // namespace vnl::prefs
