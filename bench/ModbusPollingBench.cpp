// Tag values per second read from a local Modbus TCP server (a libmodbus server thread): 1000
// contiguous holding registers subscribed at once and read through the communication library,
// side by side with a bare libmodbus loop reading the same registers. Prints both and their
// ratio; never fails.

#include "platform/lq/Command.h"
#include "platform/lq/CommTag.h"
#include "platform/lq/DataModel.h"
#include "platform/lq/Manager.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int Registers = 1000;
constexpr auto Duration = std::chrono::seconds(2);

class Server {
public:
    Server()
    {
        m_context = modbus_new_tcp("127.0.0.1", 0);
        m_mapping = modbus_mapping_new(0, 0, Registers, 0);
        for (int i = 0; i < Registers; ++i) {
            m_mapping->tab_registers[i] = static_cast<std::uint16_t>(i);
        }
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_listen, 4);
        socklen_t length = sizeof(address);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~Server()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
        modbus_mapping_free(m_mapping);
        modbus_free(m_context);
    }
    int Port() const { return m_port; }

private:
    void Serve()
    {
        std::vector<int> clients;
        std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        while (!m_stop) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(m_listen, &set);
            int top = m_listen;
            for (int client : clients) {
                FD_SET(client, &set);
                top = std::max(top, client);
            }
            timeval wait{0, 20000};
            if (select(top + 1, &set, nullptr, nullptr, &wait) <= 0) {
                continue;
            }
            if (FD_ISSET(m_listen, &set)) {
                clients.push_back(accept(m_listen, nullptr, nullptr));
            }
            for (auto it = clients.begin(); it != clients.end();) {
                if (FD_ISSET(*it, &set)) {
                    modbus_set_socket(m_context, *it);
                    const int length = modbus_receive(m_context, query);
                    if (length > 0) {
                        modbus_reply(m_context, query, length, m_mapping);
                    } else if (length < 0) {
                        close(*it);
                        it = clients.erase(it);
                        continue;
                    }
                }
                ++it;
            }
        }
        for (int client : clients) {
            close(client);
        }
    }

    modbus_t* m_context = nullptr;
    modbus_mapping_t* m_mapping = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class Leaf final : public lq::Core::Tag::Base {
public:
    Leaf(DataModel::DataAbs* data, std::shared_ptr<lq::Core::TagAddress::Bag> bag) : m_data(data), m_bag(std::move(bag)) {}
    DataModel::DataAbs* GetData() const override { return m_data; }
    const lq::Core::TagAddress::Bag* GetAddress() const override { return m_bag.get(); }
    std::shared_ptr<lq::Core::TagAddress::Bag> GetAddressShared() const override { return m_bag; }
    std::uint32_t GetAccessMode() const override { return 7; }
    std::uint16_t GetLifeTimeCycle() const override { return 0; }
    std::uint32_t GetSize() const override { return 16; }
    bool IsLeaf() const override { return true; }
    bool Accept(lq::Core::Tag::VisitorAbs& visitor) const override { return visitor.VisitLeaf(*this); }
    std::unique_ptr<Base> Clone() const override { return std::make_unique<Leaf>(*this); }

private:
    DataModel::DataAbs* m_data;
    std::shared_ptr<lq::Core::TagAddress::Bag> m_bag;
};

double BareLoop(int port)
{
    modbus_t* context = modbus_new_tcp("127.0.0.1", port);
    modbus_connect(context);
    modbus_set_slave(context, 1);
    std::vector<std::uint16_t> values(Registers);
    long long count = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < Duration) {
        for (int first = 0; first < Registers; first += 125) {
            const int n = std::min(125, Registers - first);
            if (modbus_read_registers(context, first, n, values.data() + first) == n) {
                count += n;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    modbus_close(context);
    modbus_free(context);
    return static_cast<double>(count) / seconds;
}

double ThroughTheLibrary(int port)
{
    lq::Utility::CommunicationProperties bag;
    bag.SetValue<std::string>("Driver", "modbus-tcp");
    bag.SetValue<std::string>("CommIndex", "0");
    bag.SetValue<std::string>("Name", "Bench");
    bag.SetValue<std::string>("Host", "127.0.0.1");
    bag.SetValue<std::string>("Port", std::to_string(port));
    bag.SetValue<std::string>("DefaultPollMs", "1000");
    auto& manager = lq::Manager::Instance();
    manager.CreateCommunication(bag);
    auto proxy = manager.GetCommunication(0);
    std::vector<std::unique_ptr<DataModel::Data<std::uint16_t>>> data;
    lq::Core::DataList list;
    for (int i = 0; i < Registers; ++i) {
        data.push_back(std::make_unique<DataModel::Data<std::uint16_t>>());
        auto address = std::make_shared<lq::Core::TagAddress::Bag>();
        address->SetValue<std::int32_t>(lq::Core::TagAddress::Key::Table, 4);
        address->SetValue<std::int32_t>(lq::Core::TagAddress::Key::Unit, 1);
        address->SetValue<std::int32_t>(lq::Core::TagAddress::Key::Offset, i);
        Leaf leaf(data.back().get(), address);
        proxy.RegisterTag(leaf);
        list.push_back(data.back().get());
    }
    proxy.RegistrationFinished();
    lq::Core::Command::SwitchState on(true, 0);
    proxy.Execute(on);
    proxy.Subscribe(list, {}, {});
    while (!proxy.PriorityReadSync(list)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // until connected
    }
    long long count = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < Duration) {
        if (proxy.PriorityReadSync(list)) {
            count += Registers;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lq::Manager::Destroy();
    return static_cast<double>(count) / seconds;
}

} // namespace

int main()
{
    Server server;
    const double bare = BareLoop(server.Port());
    const double library = ThroughTheLibrary(server.Port());
    std::printf("Modbus TCP, %d contiguous holding registers on loopback\n", Registers);
    std::printf("  bare libmodbus loop:          %12.0f values/s\n", bare);
    std::printf("  communication library (sync): %12.0f values/s\n", library);
    std::printf("  ratio library / bare:         %12.3f\n", bare > 0 ? library / bare : 0.0);
    return 0;
}
