/*
 * Finds the user id that owns the other end of a local TCP connection by looking the connection up
 * in the kernel's IPv4 listing, /proc/net/tcp. ofPeer takes the socket's own and peer endpoints,
 * reads the whole table, and asks find for the line whose local end is the peer and whose remote
 * end is this socket, then returns that line's owner column. Endpoints are compared as the stored
 * 32-bit address word and a numeric port, both of which the table prints in hex.
 */
#include "platform/runloop/TcpPeerOwner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace vnl::runloop {
namespace {

constexpr const char* kTcpTable = "/proc/net/tcp";
constexpr int kHex = 16;
// Columns of a listing line: slot, own end, far end, state, queues, timer,
// retransmits, owner.
constexpr int kLocalColumn = 1;
constexpr int kRemoteColumn = 2;
constexpr int kOwnerColumn = 7;

template <class Number>
bool parse(std::string_view text, Number& value, int base) {
    // The whole text must be consumed, so a column such as "C350x", or an empty one, fails instead
    // of yielding a prefix.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// "0100007F:C350": the address as the kernel prints the stored word, then the port.
bool parseEndpoint(std::string_view text, TcpPeerOwner::Endpoint& endpoint) {
    const auto colon = text.find(':');
    return colon != std::string_view::npos &&
           parse(text.substr(0, colon), endpoint.address, kHex) &&
           parse(text.substr(colon + 1), endpoint.port, kHex);
}

bool same(const TcpPeerOwner::Endpoint& a, const TcpPeerOwner::Endpoint& b) {
    return a.address == b.address && a.port == b.port;
}

std::optional<TcpPeerOwner::Endpoint> endpointOf(int fd, bool peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    // Only IPv4 endpoints are accepted, matching the IPv4 table read below; an IPv6 socket or an
    // unconnected socket gives no endpoint.
    if ((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0 ||
        address.sin_family != AF_INET)
        return std::nullopt;
    return TcpPeerOwner::Endpoint{address.sin_addr.s_addr, ntohs(address.sin_port)};
}

}  // namespace

std::optional<uid_t> TcpPeerOwner::find(std::string_view table, Endpoint local, Endpoint remote) {
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream columns(line);
        std::string column;
        Endpoint own, far;
        // Columns are split on whitespace; the header line, or any line whose endpoints do not
        // parse, stops at the first column that fails and is skipped.
        for (int index = 0; columns >> column; ++index) {
            if (index == kLocalColumn && !parseEndpoint(column, own))
                break;
            if (index == kRemoteColumn && !parseEndpoint(column, far))
                break;
            if (index == kOwnerColumn) {
                uid_t owner = 0;
                // The owner column is decimal, unlike the hex endpoints; a line that matches both
                // ends but has an unreadable owner ends that line's scan with no result.
                if (same(own, local) && same(far, remote) && parse(column, owner, 10))
                    return owner;
                break;
            }
        }
    }
    return std::nullopt;
}

std::optional<uid_t> TcpPeerOwner::ofPeer(int fd) {
    const auto ours = endpointOf(fd, false);
    const auto theirs = endpointOf(fd, true);
    if (!ours || !theirs)
        return std::nullopt;
    std::ifstream file(kTcpTable);
    std::stringstream table;
    table << file.rdbuf();
    // The arguments are swapped: in the peer socket's own line, its local end is our remote end
    // and its remote end is ours, so the row found belongs to the peer and its owner is the peer's
    // uid.
    return find(table.str(), *theirs, *ours);
}

}  // namespace vnl::runloop
