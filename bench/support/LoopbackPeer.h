#pragma once
// A loopback TCP connection to a peer on a thread of its own that echoes
// every three bytes, both ends without Nagle's delay: what a round trip over
// loopback takes on this machine, under the same load as what a benchmark
// measures beside it.

#include <optional>
#include <thread>

namespace vnl::bench {

class LoopbackPeer {
  public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    bool connected() const { return connected_; }

    // Three bytes there and back, in microseconds; none on failure.
    std::optional<double> roundTrip();

  private:
    int listener_ = -1;
    int fd_ = -1;
    bool connected_ = false;
    std::thread echo_;
};

}  // namespace vnl::bench
