/*
 * Looks for a JACK server by opening the bridge's first client through the system's JACK library,
 * then through PipeWire's own library. Each failure adds a note, and the notes are joined with ";
 * " to explain the outcome in the log. The two libraries are loaded the first time they are
 * needed, kept in system_ and pipeWire_, and given the message collector on load. yieldsToJackd
 * and joinJackd let a bridge that joined PipeWire through its own library move to a jackd that the
 * system's library reaches later.
 */
#include "platform/midi/server/JackServerFinder.h"

#include "platform/midi/server/JackMessages.h"
#include "platform/midi/server/PipeWireSocket.h"

namespace vnl::midi {
namespace {

std::string joinedNotes(const std::vector<std::string>& notes) {
    std::string text;
    for (const auto& note : notes) {
        if (!text.empty())
            text += "; ";
        text += note;
    }
    return text;
}

}  // namespace

// Loads only while the slot is empty, so a failed load is tried again on the next call. When the
// result is null, error holds the loader's reason.
JackLibrary* JackServerFinder::library(std::unique_ptr<JackLibrary>& slot, const char* file,
                                       std::string& error) {
    if (!slot) {
        slot = JackLibrary::load(file, error);
        if (slot)
            JackMessages::install(*slot);
    }
    return slot.get();
}

bool JackServerFinder::tryOn(JackLibrary& library, const JackEntityClient::Spec& spec,
                             Found& found) {
    bool serverMissing = false;
    found.client = JackEntityClient::open(library, spec, serverMissing);
    if (found.client) {
        found.library = &library;
        return true;
    }
    found.serverMissing = serverMissing;
    return !serverMissing;
}

JackServerFinder::Found JackServerFinder::join(const JackEntityClient::Spec& spec) {
    Found found;
    std::vector<std::string> notes;
    std::string error;
    JackLibrary* system = library(system_, kSystemLibrary, error);
    if (system) {
        if (tryOn(*system, spec, found)) {
            // Set only when jackd took the client while PipeWire's socket answers as well.
            found.pipeWireToo = found.client && system->server() == JackLibrary::Server::Jackd &&
                                PipeWireSocket::answers();
            return found;
        }
        notes.push_back(system->server() == JackLibrary::Server::PipeWire
                            ? std::string("PipeWire did not answer through ") + kSystemLibrary
                            : std::string("no jackd answered"));
        // A system library that reports PipeWire ends the search here, with serverMissing already
        // set by tryOn.
        if (system->server() == JackLibrary::Server::PipeWire) {
            found.notes = joinedNotes(notes);
            return found;
        }
    } else {
        notes.push_back(std::string("no system JACK library (") + error + ")");
    }
    // PipeWire's library is loaded only while its socket answers, so a desktop without PipeWire
    // never loads it.
    if (!PipeWireSocket::answers()) {
        notes.emplace_back("PipeWire does not run");
    } else if (JackLibrary* pipeWire = library(pipeWire_, kPipeWireLibrary, error)) {
        if (tryOn(*pipeWire, spec, found)) {
            found.notes = joinedNotes(notes);
            return found;
        }
        notes.emplace_back("PipeWire runs but did not take a JACK client");
    } else {
        notes.push_back("PipeWire runs, but its JACK library is not installed (package "
                        "pipewire-jack; " +
                        error + ")");
    }
    // Reached only when neither library yielded a client or an answering server.
    found.serverMissing = true;
    found.notes = joinedNotes(notes);
    return found;
}

bool JackServerFinder::yieldsToJackd(const JackLibrary* joined) const {
    // True only when the client came through pipeWire_ and the loaded system library reports
    // jackd.
    return joined && joined == pipeWire_.get() && system_ &&
           system_->server() == JackLibrary::Server::Jackd;
}

JackServerFinder::Found JackServerFinder::joinJackd(const JackEntityClient::Spec& spec) {
    Found found;
    // Without a loaded system library that reports jackd, nothing is tried and the client stays
    // null.
    if (system_ && system_->server() == JackLibrary::Server::Jackd)
        tryOn(*system_, spec, found);
    found.pipeWireToo = found.client != nullptr;
    return found;
}

}  // namespace vnl::midi
