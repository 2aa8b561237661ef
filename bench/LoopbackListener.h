#pragma once
// A listening TCP socket on 127.0.0.1 at a port the kernel picks, for the benchmarks' Modbus
// servers: the PLC side of a benchmark never leaves the machine.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Bench {

struct LoopbackListener {
    int socket = -1;
    int port = 0;
};

inline LoopbackListener ListenOnLoopback(int backlog)
{
    LoopbackListener listener;
    listener.socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener.socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener.socket, backlog);
    socklen_t length = sizeof(address);
    getsockname(listener.socket, reinterpret_cast<sockaddr*>(&address), &length);
    listener.port = ntohs(address.sin_port);
    return listener;
}

} // namespace Bench
