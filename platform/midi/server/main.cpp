// midi-server: the per-user MIDI server (see MidiServer.h).

#include "platform/log/Log.h"
#include "platform/midi/server/MidiServer.h"

int main() {
    vnl::log::open("midi-server");
    vnl::midi::MidiServer server;
    return server.run();
}
