#pragma once
// Whether a server answers on a TCP port within a time-out: the check made before writing to a
// network share.

#include <cstdint>
#include <string>

namespace KTN::Utility {

class TcpReachabilityProbe {
public:
    TcpReachabilityProbe(uint16_t port, uint32_t timeoutMs) : m_port(port), m_timeoutMs(timeoutMs) {}
    ~TcpReachabilityProbe() { Close(); }
    TcpReachabilityProbe(const TcpReachabilityProbe&) = delete;
    TcpReachabilityProbe& operator=(const TcpReachabilityProbe&) = delete;

    // A dotted IPv4 address (four decimal numbers, each modulo 256) or a host name. Up to ten
    // attempts over at most ten addresses, each bounded by a tenth of the time-out. True when one
    // connected; a probe that failed stays failed until Close.
    bool Connect(const std::string& server);
    // Shuts the connection down and forgets the address.
    void Close();

    // Dotted IPv4 in network order; false when the text is not four decimal numbers.
    static bool ParseDottedIpv4(const std::string& text, uint32_t& address);

private:
    uint16_t m_port;
    uint32_t m_timeoutMs;
    int64_t m_address = -1;
    int m_socket = -1;
};

} // namespace KTN::Utility
