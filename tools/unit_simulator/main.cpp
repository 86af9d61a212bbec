// unit_simulator: a loopback stand-in for the Ethernet unit.
//
// Prints the port it listens on, prints every message it receives as a line
// of hex bytes and, after a tab, what the message tells the unit in words
// ("< BF 12 14<TAB>Shift light on"), and sends each hex line typed on standard
// input (or written into its named pipe, --input) to the connected driver. It
// serves until interrupted (Ctrl-C), also after the end of standard input.

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "VNL_MIDI_Drivers/core/driver/input/MIDIInputFramer.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tools/unit_simulator/HexBytes.h"
#include "tools/unit_simulator/InputPipe.h"
#include "tools/unit_simulator/MainUnitSwitches.h"
#include "tools/unit_simulator/OutputLine.h"
#include "tools/unit_simulator/UnitOutputWords.h"

namespace {

using vnl::fixtures::Bytes;
using vnl::fixtures::UnitSimulator;

void say(const std::string& line) {
    // Every line goes through `printLine`, so lines from the printer thread and from the input
    // loop do not interleave.
    vnl::tools::printLine(line);
}

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: unit_simulator [--port N] [--input PIPE]\n"
                 "                      [--identity-reply HEX | --no-identity-reply]\n"
                 "       unit_simulator --switches | --switch NAME\n"
                 "  --port N              listen on 127.0.0.1 port N (default: any free port)\n"
                 "  --input PIPE          read the hex lines from a named pipe made at PIPE,\n"
                 "                        removed again when a signal stops the simulator\n"
                 "  --identity-reply HEX  answer the identity request with these bytes\n"
                 "                        (default: F0 7D 25 03 01 16 00 00 00 00 F7)\n"
                 "  --no-identity-reply   never answer the identity request\n"
                 "  --switches            list the names of the main unit's switches: the\n"
                 "                        labels TesselQV shows, and their short names\n"
                 "  --switch NAME         the hex bytes the unit sends when the switch of\n"
                 "                        that label or short name (any case) goes down and\n"
                 "                        when it comes up, separated by a tab\n"
                 "Type hex lines (\"B0 10 01\") to send them to the connected driver.\n");
}

// The result becomes the exit status of `--switch`: 0 when the name is found, 1 when it is not.
bool printSwitch(const char* name) {
    const auto found = vnl::tools::MainUnitSwitches().find(name);
    if (!found) {
        std::fprintf(stderr, "unit_simulator: the main unit has no switch \"%s\"\n", name);
        return false;
    }
    std::printf("%s\t%s\n", vnl::tools::formatHexBytes(found->press).c_str(),
                vnl::tools::formatHexBytes(found->release).c_str());
    return true;
}

struct Settings {
    UnitSimulator::Options options;
    std::string inputPipe;
};

bool parseArguments(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last falls through to the final branch and is
        // reported as incomplete.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (arg == "--port" && hasValue) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            // Rejects trailing characters such as "80x", as well as values outside the 16-bit port
            // range.
            if (*end != '\0' || port < 0 || port > 65535) {
                std::fprintf(stderr, "unit_simulator: bad port \"%s\"\n", argv[i]);
                return false;
            }
            settings.options.port = static_cast<std::uint16_t>(port);
        } else if (arg == "--input" && hasValue) {
            settings.inputPipe = argv[++i];
        } else if (arg == "--identity-reply" && hasValue) {
            auto bytes = vnl::tools::parseHexBytes(argv[++i]);
            if (!bytes || bytes->empty()) {
                std::fprintf(stderr, "unit_simulator: bad hex bytes \"%s\"\n", argv[i]);
                return false;
            }
            // Options apply in order, so the last of `--identity-reply` and `--no-identity-reply`
            // decides the answer.
            settings.options.answers = {{UnitSimulator::identityRequest(), *bytes}};
        } else if (arg == "--no-identity-reply") {
            settings.options.answers.clear();
        } else if (arg == "--switches") {
            for (const std::string& line : vnl::tools::MainUnitSwitches().listing()) {
                std::printf("%s\n", line.c_str());
            }
            // `--switches` and `--switch` exit at once, so any options after them are never read.
            std::exit(0);
        } else if (arg == "--switch" && hasValue) {
            std::exit(printSwitch(argv[++i]) ? 0 : 1);
        } else {
            std::fprintf(stderr, "unit_simulator: unknown or incomplete option \"%s\"\n",
                         arg.c_str());
            usage(stderr);
            return false;
        }
    }
    return true;
}

// A new connection starts a new stream: an unfinished message of the last one
// is dropped with its framer.
void printReceived(const UnitSimulator& sim, const std::atomic<bool>& running) {
    // `printed` is an offset into the bytes `sim.received()` returns, so each round frames only
    // the bytes that arrived since the last round.
    std::size_t printed = 0;
    std::size_t connections = 0;
    auto framer = std::make_unique<MIDIInputFramer>();
    vnl::tools::UnitOutputWords words;
    std::array<std::uint8_t, MIDIInputFramer::kMaxMessageLength> frame{};
    while (running) {
        // The 200 ms limit makes the loop come back round even with no traffic, so a new
        // connection is noticed and `running` is checked again.
        sim.waitForBytes([&](const Bytes& all) { return all.size() > printed; },
                         std::chrono::milliseconds(200));
        if (sim.connectionCount() != connections) {
            connections = sim.connectionCount();
            framer = std::make_unique<MIDIInputFramer>();
            say("connection " + std::to_string(connections) + " accepted");
        }
        const Bytes all = sim.received();
        const std::uint8_t* cursor = all.data() + printed;
        const std::uint8_t* end = all.data() + all.size();
        while (cursor != end) {
            // Only a nonzero length, meaning a whole message, is printed. `frame` holds at most
            // the framer's maximum message length.
            if (const std::uint32_t length = framer->Next(cursor, end, frame.data())) {
                say("< " + vnl::tools::formatHexBytes(Bytes(frame.begin(), frame.begin() + length)) +
                    "\t" + words.describe(frame.data(), length));
            }
        }
        printed = all.size();
    }
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parseArguments(argc, argv, settings)) {
        // Argument errors exit with 2, and failures at run time exit with 1.
        return 2;
    }
    // Before any thread starts: the pipe's watcher must be the only receiver
    // of the stop signals.
    std::optional<vnl::tools::InputPipe> pipe;
    if (!settings.inputPipe.empty()) {
        pipe.emplace();
        if (!pipe->open(settings.inputPipe)) {
            return 1;
        }
        pipe->watchStopSignals();
    }
    UnitSimulator sim(settings.options);
    // A port of 0 after construction means the simulator could not listen.
    if (sim.port() == 0) {
        vnl::tools::printError("cannot listen on 127.0.0.1 port " +
                               std::to_string(settings.options.port));
        return 1;
    }
    say("unit simulator listening on 127.0.0.1 port " + std::to_string(sim.port()));

    std::atomic<bool> running{true};
    // The printer runs beside the input loop below, and both print only through `say`.
    std::thread printer([&] { printReceived(sim, running); });

    std::string line;
    while (std::getline(std::cin, line)) {
        // Lines that hold only spaces, tabs or a carriage return are skipped, which also covers
        // lines that end in CR.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        auto bytes = vnl::tools::parseHexBytes(line);
        if (!bytes) {
            say("? not hex bytes: " + line);
        } else if (!sim.send(*bytes)) {
            say("? no driver connected; nothing sent");
        } else {
            // The outgoing line is echoed only after `send` succeeds, so "> " lines show bytes
            // actually handed to a driver.
            say("> " + vnl::tools::formatHexBytes(*bytes));
        }
    }
    // Standard input ended (a background run): keep serving until a signal.
    for (;;) {
        // `pause` returns after each signal that is caught and handled, and the loop waits again.
        // The process ends only when a signal terminates it.
        pause();
    }
}
