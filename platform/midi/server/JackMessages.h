#pragma once
// What the JACK library says about itself. libjack prints to stderr by
// default, and while no JACK server runs it repeats the same few lines at
// every attempt to reach one. Its lines are collected here instead (a bounded
// number, each cut short), and the bridge logs them only when its state
// changes, where they explain the change.
//
// libjack's callbacks carry no context, so the collection is one per process,
// shared by every JACK library loaded, as libjack's own callbacks are.

#include <string>
#include <vector>

namespace vnl::midi {

class JackLibrary;

class JackMessages {
  public:
    static constexpr std::size_t kMaxLines = 16;
    static constexpr std::size_t kMaxLineLength = 240;

    // Routes the library's error and information lines here.
    static void install(JackLibrary& library);
    // The lines collected since the last call (and how many did not fit).
    struct Taken {
        std::vector<std::string> lines;
        std::size_t dropped = 0;
    };
    static Taken take();
    static void add(const char* line);
};

}  // namespace vnl::midi
