/*
 * Tests whether a server accepts a TCP connection by making non-blocking connection attempts, each
 * with a bounded wait. The server text becomes a list of IPv4 addresses, either parsed directly or
 * resolved by name, and the attempts cycle through that list. The first socket that connects is
 * kept open until Close or destruction. The stored address doubles as a marker that attempts were
 * already made, so Close must come before a new try.
 */
#include "utility/TcpReachabilityProbe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace KTN::Utility {

bool TcpReachabilityProbe::ParseDottedIpv4(const std::string& text, uint32_t& address)
{
    uint32_t parts[4] = {};
    size_t position = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (position >= text.size() || text[position] != '.') {
                return false;
            }
            ++position;
        }
        if (position >= text.size() || text[position] < '0' || text[position] > '9') {
            return false;
        }
        uint32_t value = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            // Reducing at every digit keeps the value from overflowing however long the group is:
            // "300" runs through 3 and 30 to 300 % 256 = 44.
            value = (value * 10 + static_cast<uint32_t>(text[position] - '0')) % 256;
            ++position;
        }
        parts[i] = value;
    }
    if (position != text.size()) {
        return false;
    }
    address = htonl((parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3]);
    return true;
}

bool TcpReachabilityProbe::Connect(const std::string& server)
{
    if (m_socket >= 0) {
        return true;
    }
    // The member is wider than an address, so -1 cannot collide with a real one, not even
    // 255.255.255.255. A failed name lookup leaves it at -1, and a later call may then try again
    // without Close.
    if (m_address != -1) {
        return false;
    }
    std::vector<uint32_t> addresses;
    uint32_t parsed = 0;
    // The all-zero and broadcast addresses are not used as parsed; they go through the resolver
    // like a host name.
    if (ParseDottedIpv4(server, parsed) && parsed != htonl(INADDR_ANY) && parsed != htonl(INADDR_BROADCAST)) {
        addresses.push_back(parsed);
    } else {
        addrinfo hints {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(server.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
            return false;
        }
        for (addrinfo* entry = found; entry != nullptr && addresses.size() < 10; entry = entry->ai_next) {
            if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
                addresses.push_back(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
            }
        }
        ::freeaddrinfo(found);
        if (addresses.empty()) {
            return false;
        }
    }
    // A time-out of 3000 ms allows 300 ms per attempt; below 10 ms the division gives 0 and poll
    // returns at once. Name resolution is not covered by this limit.
    const int attemptTimeout = static_cast<int>(m_timeoutMs / 10);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // With three addresses the ten attempts use indices 0, 1, 2, 0 and so on, ending at 0; a
        // single address is tried ten times.
        const uint32_t address = addresses[static_cast<size_t>(attempt) % addresses.size()];
        m_address = address;
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        int flags = ::fcntl(fd, F_GETFL, 0);
        int noDelay = 1;
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 ||
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay)) != 0) {
            ::close(fd);
            return false;
        }
        sockaddr_in target {};
        target.sin_family = AF_INET;
        target.sin_port = htons(m_port);
        target.sin_addr.s_addr = address;
        bool connected = false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0 || errno == EISCONN) {
            // The connection may complete at once, in which case there is nothing to wait for.
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd wait {fd, POLLOUT, 0};
            // POLLOUT also reports a refused connection on Linux; the socket's error decides.
            if (::poll(&wait, 1, attemptTimeout) == 1 && (wait.revents & POLLOUT) != 0) {
                int error = 0;
                socklen_t length = sizeof(error);
                connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
        }
        if (connected) {
            m_socket = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void TcpReachabilityProbe::Close()
{
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_socket = -1;
    }
    m_address = -1;
}

} // namespace KTN::Utility
