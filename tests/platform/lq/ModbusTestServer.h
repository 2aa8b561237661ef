#pragma once
// A Modbus TCP server on a free loopback port, served by libmodbus on its own thread, for the
// driver's tests. It can drop its client and stop listening to play a lost PLC.

#include <modbus.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace LqTest {

class ModbusTestServer {
public:
    // Registers and bits 0..size-1 exist; addresses beyond answer "illegal data address".
    explicit ModbusTestServer(int size = 200);
    ~ModbusTestServer();
    ModbusTestServer(const ModbusTestServer&) = delete;
    ModbusTestServer& operator=(const ModbusTestServer&) = delete;

    int Port() const { return m_port; }
    // Closes the client connection and the listening socket; Start listens again on the same port.
    void Stop();
    bool Start();

    std::uint16_t Register(int address);
    void SetRegister(int address, std::uint16_t value);
    void SetInputRegister(int address, std::uint16_t value);
    bool Coil(int address);
    void SetCoil(int address, bool value);
    int Requests() const { return m_requests.load(); }

private:
    void Serve();

    modbus_t* m_context = nullptr;
    modbus_mapping_t* m_mapping = nullptr;
    std::mutex m_mappingMutex;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

} // namespace LqTest
