/*
 * Answers Modbus TCP requests from a table of registers and bits that the test can read and set
 * meanwhile. Start opens the listening socket and runs Serve on a thread; Serve keeps one client
 * at a time and leaves parsing and replying to libmodbus. m_mappingMutex guards the table between
 * that thread and the test's accessors. Stop sets m_stop and joins the thread before closing the
 * socket it selects on, and Start calls Stop first, so at most one thread serves.
 */
#include "ModbusTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace LqTest {

ModbusTestServer::ModbusTestServer(int size)
{
    // The context only receives and replies on the client socket that Serve hands it; it never
    // listens, so its port 0 does not matter.
    m_context = modbus_new_tcp("127.0.0.1", 0);
    m_mapping = modbus_mapping_new(size, size, size, size);
    Start();
}

ModbusTestServer::~ModbusTestServer()
{
    Stop();
    modbus_mapping_free(m_mapping);
    modbus_free(m_context);
}

bool ModbusTestServer::Start()
{
    Stop();
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    // Lets a restart bind the same port while connections of the previous run linger in TIME_WAIT.
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(m_port));
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_listen, 4) != 0) {
        close(m_listen);
        m_listen = -1;
        return false;
    }
    // The first Start binds port 0 and the system picks a free one, say 40123; kept in m_port, it
    // is bound again by the next Start.
    socklen_t length = sizeof(address);
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_stop = false;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void ModbusTestServer::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listen >= 0) {
        close(m_listen);
        m_listen = -1;
    }
}

void ModbusTestServer::Serve()
{
    int client = -1;
    std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    while (!m_stop) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_listen, &set);
        int top = m_listen;
        if (client >= 0) {
            FD_SET(client, &set);
            top = std::max(top, client);
        }
        // Without a limit an idle select would never see m_stop; 20 ms bounds how long Stop waits
        // for it. Built anew each round because select may change it.
        timeval wait{0, 20000};
        if (select(top + 1, &set, nullptr, nullptr, &wait) <= 0) {
            continue;
        }
        if (FD_ISSET(m_listen, &set)) {
            const int accepted = accept(m_listen, nullptr, nullptr);
            // A newcomer replaces the present client, so a driver can reconnect before the end of
            // its old connection was noticed.
            if (client >= 0) {
                close(client);
            }
            client = accepted;
            continue;
        }
        if (client >= 0 && FD_ISSET(client, &set)) {
            modbus_set_socket(m_context, client);
            const int length = modbus_receive(m_context, query);
            if (length > 0) {
                ++m_requests;
                const std::lock_guard<std::mutex> lock(m_mappingMutex);
                modbus_reply(m_context, query, length, m_mapping);
            } else if (length < 0) {
                close(client);
                client = -1;
            }
        }
    }
    if (client >= 0) {
        close(client);
    }
}

std::uint16_t ModbusTestServer::Register(int address)
{
    const std::lock_guard<std::mutex> lock(m_mappingMutex);
    return m_mapping->tab_registers[address];
}

void ModbusTestServer::SetRegister(int address, std::uint16_t value)
{
    const std::lock_guard<std::mutex> lock(m_mappingMutex);
    m_mapping->tab_registers[address] = value;
}

void ModbusTestServer::SetInputRegister(int address, std::uint16_t value)
{
    const std::lock_guard<std::mutex> lock(m_mappingMutex);
    m_mapping->tab_input_registers[address] = value;
}

bool ModbusTestServer::Coil(int address)
{
    const std::lock_guard<std::mutex> lock(m_mappingMutex);
    return m_mapping->tab_bits[address] != 0;
}

void ModbusTestServer::SetCoil(int address, bool value)
{
    const std::lock_guard<std::mutex> lock(m_mappingMutex);
    m_mapping->tab_bits[address] = value ? 1 : 0;
}

} // namespace LqTest
