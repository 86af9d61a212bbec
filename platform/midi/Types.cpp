/*
 * Gives each status a readable text and reads the monotonic clock as nanoseconds.
 */
#include "platform/midi/Types.h"

#include <time.h>

namespace vnl::midi {

const char* statusText(Status status) {
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::NotFound:
            return "not found";
        case Status::WrongKind:
            return "wrong kind of object";
        case Status::InvalidArgument:
            return "invalid argument";
        case Status::NoServer:
            return "no MIDI server";
        case Status::Timeout:
            return "timed out";
        case Status::Failed:
            // Failed, and any value outside the enum, reach the shared "failed" return.
            break;
    }
    return "failed";
}

Timestamp now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 2 s and 5 ns give 2000000005.
    return static_cast<Timestamp>(ts.tv_sec) * 1'000'000'000u + static_cast<Timestamp>(ts.tv_nsec);
}

}  // namespace vnl::midi
