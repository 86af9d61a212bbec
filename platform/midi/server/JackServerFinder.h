#pragma once
// Finds the JACK server the desktop runs, whenever the bridge has none, by
// opening the bridge's first client through one JACK library after another:
//
// 1. The system's libjack.so.0, the library JACK applications started as
//    usual use: jackd2's on most distributions (it reaches jackd), PipeWire's
//    where the distribution made it the system's (Fedora, for one).
// 2. PipeWire's own JACK library, when PipeWire's socket answers: the server
//    JACK applications reach under `pw-jack` on Debian and Ubuntu, where
//    PipeWire is the desktop's audio server and jackd rarely runs.
//
// So a running jackd wins over PipeWire: JACK applications started as usual
// reach it, and the user who started it chose it; a jackd started while the
// bridge is on PipeWire wins too (yieldsToJackd, joinJackd). Each library is
// loaded the first time it is needed and kept.
//
// Runs on the bridge's worker: opening a client waits on the server.

#include <memory>
#include <string>
#include <vector>

#include "platform/midi/server/JackEntityClient.h"
#include "platform/midi/server/JackLibrary.h"

namespace vnl::midi {

class JackServerFinder {
  public:
    static constexpr char kSystemLibrary[] = "libjack.so.0";
    // $LIB is the loader's library folder (lib/x86_64-linux-gnu on Debian,
    // lib64 on Fedora), as pw-jack names it.
    static constexpr char kPipeWireLibrary[] = "/usr/${LIB}/pipewire-0.3/jack/libjack.so.0";

    struct Found {
        // The first client, open on the server found; none when none was.
        std::unique_ptr<JackEntityClient> client;
        JackLibrary* library = nullptr;
        // jackd was joined while PipeWire runs as well.
        bool pipeWireToo = false;
        // What was tried before, and without a server why none was joined,
        // for the log.
        std::string notes;
        // Without a server: none answered (as opposed to a failure logged).
        bool serverMissing = false;
    };

    Found join(const JackEntityClient::Spec& spec);
    // Whether the server joined through `joined` gives way to jackd once
    // jackd answers: PipeWire, joined through its own library while the
    // system's reaches jackd.
    bool yieldsToJackd(const JackLibrary* joined) const;
    // The client `spec` describes, on jackd, through the system's library;
    // none while jackd does not answer.
    Found joinJackd(const JackEntityClient::Spec& spec);

  private:
    JackLibrary* library(std::unique_ptr<JackLibrary>& slot, const char* file, std::string& error);
    // Opens the client through `library`; false when its server did not answer.
    static bool tryOn(JackLibrary& library, const JackEntityClient::Spec& spec, Found& found);

    std::unique_ptr<JackLibrary> system_;
    std::unique_ptr<JackLibrary> pipeWire_;
};

}  // namespace vnl::midi
