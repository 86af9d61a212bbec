// Files replaced whole: new and replaced files, their permissions, and a
// failure that leaves nothing behind.

#include "platform/prefs/WholeFileWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/PrivateXdgFolders.h"

namespace vnl::prefs {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(WholeFileWriterTest, WritesNewAndReplacesOldFilesKeepingTheirPermissions) {
    test_support::PrivateXdgFolders folders;
    const fs::path folder = folders.state() / "out";
    fs::create_directories(folder);
    const fs::path file = folder / "keyset.TsKs";

    EXPECT_FALSE(WholeFileWriter::write(file, "first"));
    EXPECT_EQ(contentsOf(file), "first");
    EXPECT_EQ(fs::status(file).permissions(), WholeFileWriter::kNewFilePermissions);

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(WholeFileWriter::write(file, "second"));
    EXPECT_EQ(contentsOf(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entriesIn(folder), 1u) << "no temporary left";

    // A target that cannot be replaced (a folder): the reason, the folder as
    // it was, no temporary.
    fs::create_directories(folder / "taken");
    const auto failed = WholeFileWriter::write(folder / "taken", "third");
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->empty());
    EXPECT_TRUE(fs::is_directory(folder / "taken"));
    EXPECT_EQ(entriesIn(folder), 2u);
    EXPECT_TRUE(WholeFileWriter::write(folder / "missing" / "x", "y")) << "no such folder";
}

}  // namespace
}  // namespace vnl::prefs
