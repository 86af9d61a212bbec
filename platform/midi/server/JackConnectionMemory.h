#pragma once
// The connections of the bridge's ports to other JACK ports, as the user made
// them, kept across an end of the JACK server (a restart of PipeWire or
// jackd, a port closed for a change of its entity), so that they are made
// again when the ports come back.
//
// Per bridged endpoint, the ports it is connected to now (live, as last read
// from JACK) and those it was connected to when its port went and that are
// not connected again yet (pending). A port that goes turns its live
// connections into pending ones; a pending connection becomes live again
// when JACK shows it, and stays pending until its other port is there to
// connect to. Connections a user undoes while the server runs are simply no
// longer live: nothing brings them back.
//
// Other applications choose how many connections a port has: each endpoint
// keeps at most kMaxPerEndpoint; those beyond are counted, not remembered.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/midi/Types.h"

namespace vnl::midi {

class JackConnectionMemory {
  public:
    static constexpr std::size_t kMaxPerEndpoint = 64;

    // The endpoint's port is connected to exactly these ports now. Returns
    // how many of them were beyond the limit and are not remembered.
    std::size_t setLive(EndpointRef endpoint, const std::vector<std::string>& ports);
    // The ports of these endpoints went (the server ended, or their client
    // closed): what was live becomes pending.
    void portsWent(const std::vector<EndpointRef>& endpoints);
    // A pending connection was made again.
    void made(EndpointRef endpoint, const std::string& port);
    // Forgets every endpoint not in `bridged` (no longer public, or gone).
    void keepOnly(const std::set<EndpointRef>& bridged);

    std::vector<std::string> pending(EndpointRef endpoint) const;
    std::size_t pendingCount() const;
    std::vector<std::string> live(EndpointRef endpoint) const;

  private:
    struct Remembered {
        std::set<std::string> live;
        std::set<std::string> pending;
    };
    std::map<EndpointRef, Remembered> endpoints_;
};

}  // namespace vnl::midi
