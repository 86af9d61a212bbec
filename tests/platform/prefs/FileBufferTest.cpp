#include "platform/prefs/FileBuffer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>

namespace vnl::prefs {
namespace {

// Bytes written into a stream socket by a thread: a descriptor whose size is
// not known beforehand, like a file that grows while it is read. The writer
// gives up quietly when the reader stops early.
class StreamSource {
  public:
    explicit StreamSource(std::string bytes) {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_), 0);
        writer_ = std::thread([this, bytes = std::move(bytes)] {
            std::string_view rest = bytes;
            while (!rest.empty()) {
                const ssize_t n = send(fds_[1], rest.data(),
                                       std::min<std::size_t>(rest.size(), 1000), MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                rest.remove_prefix(static_cast<std::size_t>(n));
            }
            close(fds_[1]);
        });
    }
    ~StreamSource() {
        close(fds_[0]);
        writer_.join();
    }
    int fd() const { return fds_[0]; }

  private:
    int fds_[2] = {-1, -1};
    std::thread writer_;
};

TEST(FileBuffer, ReadsOnPastTheExpectedSizeUpToTheCap) {
    struct Case {
        std::size_t bytes;
        std::size_t expected;
        std::size_t cap;
        bool ok;
    };
    const Case cases[] = {
        {0, 0, 100, true},          {10000, 0, 20000, true},      {10000, 10000, 10000, true},
        {10000, 3000, 10000, true}, {10001, 10000, 10000, false}, {50000, 100, 49999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string bytes(c.bytes, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>('a' + i % 26);
        }
        StreamSource source(bytes);
        FileBuffer buffer;
        ASSERT_EQ(buffer.readAll(source.fd(), c.expected, c.cap), c.ok);
        if (c.ok) {
            EXPECT_EQ(buffer.view(), bytes);
        }
    }
}

// A stored model is mapped, not read; the writers replace the file by renaming
// a new one over it, which must leave what was mapped as it was.
TEST(FileBuffer, MapsAFileAndKeepsItsBytesWhenTheFileIsReplaced) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vnl-filebuffer-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "domain.plist", next = dir / "next.plist";
    std::string bytes(100000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        out = std::fopen(next.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("<plist/>", out);
        std::fclose(out);
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    FileBuffer buffer;
    ASSERT_TRUE(buffer.map(fd, bytes.size()));
    fs::rename(next, file);
    EXPECT_EQ(buffer.view(), bytes);

    // An empty file is nothing to map; the same buffer then reads (into
    // memory of its own, not into the read-only mapping).
    EXPECT_FALSE(buffer.map(fd, 0));
    ASSERT_TRUE(buffer.readAll(fd, bytes.size(), bytes.size()));
    EXPECT_EQ(buffer.view(), bytes);
    ::close(fd);

    // What cannot be mapped (a stream) is refused, and read instead.
    StreamSource source("streamed");
    EXPECT_FALSE(buffer.map(source.fd(), 8));
    ASSERT_TRUE(buffer.readAll(source.fd(), 8, 100));
    EXPECT_EQ(buffer.view(), "streamed");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vnl::prefs
