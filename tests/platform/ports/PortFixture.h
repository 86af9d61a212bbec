/*
 * Gives each port test its own runtime folder and a running executor, plus helpers that make, find
 * and feed ports. The constructor points XDG_RUNTIME_DIR at a fresh mkdtemp folder and starts the
 * executor. The destructor stops and joins the executor first, then restores or unsets the
 * variable and deletes the folder, so the loop has finished before its folder goes. open and find
 * report a failed status as a test failure without stopping the test.
 */
#pragma once
// A private port folder (XDG_RUNTIME_DIR pointed at a fresh temporary folder)
// and a running Executor for the ports under test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/ports/LocalPort.h"
#include "platform/ports/RemotePort.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/Eventually.h"

namespace vnl::ports {

inline Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Packs four characters big-endian, the first into the high byte: fourCC("ABCD") is 0x41424344;
// the fifth array element is the literal's terminating NUL.
inline constexpr std::uint32_t fourCC(const char (&c)[5]) {
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

using test::eventually;

class PortFixture : public ::testing::Test {
  protected:
    PortFixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vnl-ports-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        runtime_ = pattern;
        // Only a variable that was set is remembered; otherwise the destructor unsets it rather
        // than leaving the temporary path behind.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            oldRuntime_ = old;
        }
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        executor.start();
    }

    ~PortFixture() override {
        executor.stop();
        executor.join();
        if (oldRuntime_) {
            setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        std::filesystem::remove_all(runtime_);
    }

    std::filesystem::path portFolder() const { return runtime_ / "vnl"; }

    // On a failed status the caller still gets whatever port the result carries, so a test that
    // needs the port must check it.
    std::unique_ptr<LocalPort> open(std::string_view name, LocalPort::Handler handler,
                                    PortOptions options = {}) {
        auto created = LocalPort::create(name, executor, std::move(handler), options);
        EXPECT_EQ(created.status, Status::Ok) << toString(created.status);
        return std::move(created.port);
    }

    std::unique_ptr<RemotePort> find(std::string_view name, PortOptions options = {}) {
        auto found = RemotePort::lookup(name, options);
        EXPECT_EQ(found.status, Status::Ok) << toString(found.status);
        return std::move(found.port);
    }

    // Declared first so that ports made by a test (members of the test body)
    // go before it.
    runloop::Executor executor;

  private:
    std::filesystem::path runtime_;
    std::optional<std::string> oldRuntime_;
};

}  // namespace vnl::ports
