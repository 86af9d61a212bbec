// The window records our GNOME Shell extension sends, as any process that
// takes its bus name could send them: the input picks the names, the types
// and the values of a record or of a list of records, and the reader either
// refuses the message or gives windows within its limits.

#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/gnome/ShellWindowReader.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::fuzz::FuzzInput;
using vnl::gnome::ShellWindow;
using vnl::gnome::ShellWindowReader;

// Field names a record may carry; a pick byte below 200 takes one of these by index modulo the
// count, so the names the reader knows come up most often, while a pick of 200 or more takes a
// fuzzed text as the name.
constexpr std::array kNames = {"desktop-id",
                               "sandboxed-app-id",
                               "gtk-application-id",
                               "wm-class",
                               "wm-class-instance",
                               "title",
                               "pid",
                               "frame",
                               "wayland"};
// Counts are a byte modulo these bounds, so a record has 0 to 15 entries and a list 0 to 7
// records.
constexpr std::size_t kMaxEntries = 16;
constexpr std::size_t kMaxRecords = 8;
// The length a length byte of 255 stands for.
constexpr std::size_t kMaxText = 2048;

// sd-bus builds messages only on a started connection; no peer ever reads it.
sd_bus* bus() {
    // Made once, on the first call, and reused for every later input; if the socket pair or the
    // bus cannot be set up, the run aborts. Reads and writes both use the same end of the pair.
    static sd_bus* connection = [] {
        int pair[2];
        sd_bus* b = nullptr;
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) < 0 || sd_bus_new(&b) < 0 ||
            sd_bus_set_fd(b, pair[0], pair[0]) < 0 || sd_bus_start(b) < 0) {
            std::abort();
        }
        return b;
    }();
    return connection;
}

// A length byte (255: past the reader's limit), then the text.
std::string text(FuzzInput& input) {
    std::size_t length = input.byte();
    if (length == 255) {
        length = kMaxText;
    }
    // Up to its first NUL, as sd-bus takes C strings.
    return std::string(vnl::fuzz::asText(input.take(length))).c_str();
}

std::int32_t number(FuzzInput& input) {
    std::uint32_t value = 0;
    // Four bytes, most significant first: 0x80 0x00 0x00 0x01 gives 0x80000001, which the cast
    // turns into a negative int32, so negative coordinates and pids occur.
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | input.byte();
    }
    return static_cast<std::int32_t>(value);
}

// A value of a type the input picks; negative when sd-bus refuses it (text
// that is not UTF-8).
int appendValue(sd_bus_message* m, FuzzInput& input) {
    // The choice byte modulo 6 picks the variant's type; only case 0 carries text, the others are
    // integers, a four-int rectangle, a boolean, an unsigned and an int pair.
    switch (input.byte() % 6) {
        case 0:
            return sd_bus_message_append(m, "v", "s", text(input).c_str());
        case 1:
            return sd_bus_message_append(m, "v", "i", number(input));
        case 2: {
            const std::int32_t x = number(input);
            const std::int32_t y = number(input);
            const std::int32_t w = number(input);
            const std::int32_t h = number(input);
            return sd_bus_message_append(m, "v", "(iiii)", x, y, w, h);
        }
        case 3:
            // The low bit gives 0 or 1 as the int sd-bus takes for a boolean.
            return sd_bus_message_append(m, "v", "b", input.byte() & 1);
        case 4:
            return sd_bus_message_append(m, "v", "u", static_cast<std::uint32_t>(number(input)));
        default:
            return sd_bus_message_append(m, "v", "(ii)", number(input), number(input));
    }
}

int appendRecord(sd_bus_message* m, FuzzInput& input) {
    // Each step runs only while r stays non-negative, so the first refused sd-bus call ends the
    // record and its negative code is returned without closing the array. The loop also ends early
    // once the input runs out.
    int r = sd_bus_message_open_container(m, SD_BUS_TYPE_ARRAY, "{sv}");
    const std::size_t entries = input.byte() % kMaxEntries;
    for (std::size_t i = 0; r >= 0 && i < entries && !input.empty(); ++i) {
        const std::uint8_t pick = input.byte();
        const std::string name = pick < 200 ? kNames[pick % kNames.size()] : text(input);
        r = sd_bus_message_open_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv");
        if (r >= 0) {
            r = sd_bus_message_append(m, "s", name.c_str());
        }
        if (r >= 0) {
            r = appendValue(m, input);
        }
        if (r >= 0) {
            r = sd_bus_message_close_container(m);
        }
    }
    return r < 0 ? r : sd_bus_message_close_container(m);
}

// Position is not checked here, only text lengths, the pid, and a frame's size of at least one and
// at most kMaxCoordinate.
void check(const ShellWindow& window) {
    using vnl::fuzz::require;
    const auto& hints = window.hints;
    for (const std::string* value : {&hints.gtkApplicationId, &hints.desktopEntryId, &hints.appId,
                                     &hints.wmClassClass, &hints.wmClassInstance, &window.title}) {
        require(value->size() <= ShellWindowReader::kMaxTextBytes);
    }
    require(hints.pid > 0 || hints.pid == vnl::workspace::kNoProcess);
    if (window.frame) {
        require(window.frame->width > 0 && window.frame->height > 0);
        require(window.frame->width <= ShellWindowReader::kMaxCoordinate);
        require(window.frame->height <= ShellWindowReader::kMaxCoordinate);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // The low bit of the first byte picks a list of records for readWindows or one record for
    // readWindow.
    const bool list = (input.byte() & 1) != 0;
    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_signal(bus(), &m, "/com/varnel/Tessel/Shell", "com.varnel.Tessel.Shell",
                                  "FrontWindowChanged") < 0) {
        std::abort();
    }
    int r = 0;
    if (list) {
        r = sd_bus_message_open_container(m, SD_BUS_TYPE_ARRAY, "a{sv}");
        const std::size_t records = input.byte() % kMaxRecords;
        for (std::size_t i = 0; r >= 0 && i < records; ++i) {
            r = appendRecord(m, input);
        }
        if (r >= 0) {
            r = sd_bus_message_close_container(m);
        }
    } else {
        r = appendRecord(m, input);
    }
    // Sealing and rewinding makes the message readable from its first argument, as a received
    // signal is; a message whose building failed is never read.
    if (r >= 0 && sd_bus_message_seal(m, 1, 0) >= 0 && sd_bus_message_rewind(m, true) >= 0) {
        if (list) {
            std::size_t skipped = 0;
            // The skipped count is not checked; only the number of windows and each window's
            // limits.
            if (auto windows = ShellWindowReader::readWindows(m, skipped)) {
                vnl::fuzz::require(windows->size() <= ShellWindowReader::kMaxWindows);
                for (const ShellWindow& window : *windows) {
                    check(window);
                }
            }
        } else if (auto window = ShellWindowReader::readWindow(m)) {
            check(*window);
        }
    }
    // Released on every path that gets this far; the bus connection lives on for the next input.
    sd_bus_message_unref(m);
    return 0;
}
