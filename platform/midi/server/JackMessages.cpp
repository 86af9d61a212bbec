/*
 * Gathers libjack's error and information lines in one process-wide store guarded by a mutex.
 * Callbacks add to the store from whatever thread libjack calls them on, and take() hands over and
 * empties it.
 */
#include "platform/midi/server/JackMessages.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "platform/midi/server/JackLibrary.h"

namespace vnl::midi {
namespace {

struct Collected {
    std::mutex mutex;
    JackMessages::Taken taken;
};

Collected& collected() {
    static Collected instance;
    return instance;
}

void collect(const char* line) {
    JackMessages::add(line);
}

}  // namespace

void JackMessages::install(JackLibrary& library) {
    library.jack_set_error_function(&collect);
    library.jack_set_info_function(&collect);
}

void JackMessages::add(const char* line) {
    auto& c = collected();
    std::lock_guard lock(c.mutex);
    // Once 16 lines wait, later ones are only counted in dropped until take() clears the store.
    if (c.taken.lines.size() == kMaxLines) {
        ++c.taken.dropped;
        return;
    }
    // strnlen cuts each line at 240 characters and reads no further than that.
    c.taken.lines.emplace_back(line, strnlen(line, kMaxLineLength));
}

JackMessages::Taken JackMessages::take() {
    auto& c = collected();
    std::lock_guard lock(c.mutex);
    return std::exchange(c.taken, {});
}

}  // namespace vnl::midi
