// PLC polling throughput against a local Modbus TCP server (libmodbus, one server thread per
// connection), each library case side by side with a bare libmodbus loop over the same
// registers in the same run:
//
//  - cyclic: holding registers subscribed at the shortest cycle (DefaultPollMs=0), counted as
//    values delivered to their data objects (every read changes every register, so every
//    delivery is a store that notifies), 100 and 1,000 registers on one communication and
//    10,000 on four;
//  - sync: 1,000 registers read by synchronous priority reads, counted per answered read.
//
// The loopback's speed drifts with the machine's load, so each round runs the library case
// between two runs of its bare loop and takes the ratio to their mean; the medians of the
// rounds are printed. Per pass over all registers of a communication, on the thread that reads
// (the library's I/O thread, the bare loop's own thread): context switches (those beyond the
// bare loop's are hand-offs between threads), time on a CPU and time waiting for one (the
// machine's load). Prints figures, never fails.

#include "platform/lq/Command.h"
#include "platform/lq/CommTag.h"
#include "platform/lq/DataModel.h"
#include "platform/lq/Manager.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int RegistersPerRequest = 125;
constexpr auto Window = std::chrono::milliseconds(1000);
constexpr int Rounds = 5;

// What one thread of this process has had so far.
struct ThreadStats {
    long long switches = 0; // voluntary and involuntary context switches
    long long cpuNs = 0;    // on a CPU
    long long waitNs = 0;   // runnable, waiting for a CPU

    static ThreadStats Of(pid_t tid)
    {
        ThreadStats stats;
        const std::string task = "/proc/self/task/" + std::to_string(tid);
        std::ifstream status(task + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                stats.switches += std::stoll(line.substr(line.find(':') + 1));
            }
        }
        std::ifstream schedstat(task + "/schedstat");
        schedstat >> stats.cpuNs >> stats.waitNs;
        return stats;
    }
    ThreadStats operator-(const ThreadStats& earlier) const
    {
        return {switches - earlier.switches, cpuNs - earlier.cpuNs, waitNs - earlier.waitNs};
    }
    ThreadStats& operator+=(const ThreadStats& more)
    {
        switches += more.switches;
        cpuNs += more.cpuNs;
        waitNs += more.waitNs;
        return *this;
    }
};

class Server {
public:
    explicit Server(int registers)
    {
        m_mapping = modbus_mapping_new(0, 0, registers, 0);
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_listen, 16);
        socklen_t length = sizeof(address);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~Server()
    {
        shutdown(m_listen, SHUT_RDWR);
        m_acceptor.join();
        close(m_listen);
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (std::thread& client : m_clients) {
            client.join();
        }
        modbus_mapping_free(m_mapping);
    }
    int Port() const { return m_port; }

private:
    void Accept()
    {
        for (;;) {
            const int client = accept(m_listen, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_clients.emplace_back([this, client] { Serve(client); });
        }
    }

    // Each connection reads its own registers; every answer carries a new value in each of them.
    void Serve(int client)
    {
        modbus_t* context = modbus_new_tcp("127.0.0.1", 0);
        modbus_set_socket(context, client);
        const int header = modbus_get_header_length(context);
        std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        std::uint16_t generation = 0;
        for (;;) {
            const int length = modbus_receive(context, query);
            if (length < 0) {
                break;
            }
            if (length > header + 4 && query[header] == MODBUS_FC_READ_HOLDING_REGISTERS) {
                const int first = (query[header + 1] << 8) | query[header + 2];
                const int count = (query[header + 3] << 8) | query[header + 4];
                ++generation;
                for (int i = first; i < first + count && i < m_mapping->nb_registers; ++i) {
                    m_mapping->tab_registers[i] = generation;
                }
            }
            if (length > 0) {
                modbus_reply(context, query, length, m_mapping);
            }
        }
        close(client);
        modbus_free(context);
    }

    modbus_mapping_t* m_mapping = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::thread m_acceptor;
    std::vector<std::thread> m_clients;
};

struct Figures {
    double valuesPerSecond = 0;
    double switchesPerPass = 0;
    double cpuUsPerPass = 0;
    double waitUsPerPass = 0;

    static Figures From(long long values, double seconds, int registers, const ThreadStats& stats)
    {
        const double passes = static_cast<double>(values) / registers;
        if (passes <= 0) {
            return {};
        }
        return {static_cast<double>(values) / seconds, static_cast<double>(stats.switches) / passes,
                static_cast<double>(stats.cpuNs) / passes / 1000, static_cast<double>(stats.waitNs) / passes / 1000};
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One thread per communication, each reading its own `registers` in requests of 125.
Figures BareLoop(int port, int communications, int registers)
{
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    std::vector<long long> counts(static_cast<std::size_t>(communications), 0);
    std::vector<ThreadStats> stats(static_cast<std::size_t>(communications));
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int c = 0; c < communications; ++c) {
        threads.emplace_back([&, c] {
            modbus_t* context = modbus_new_tcp("127.0.0.1", port);
            modbus_connect(context);
            modbus_set_slave(context, 1);
            std::vector<std::uint16_t> values(static_cast<std::size_t>(registers));
            const int base = c * registers;
            ++ready;
            long long count = 0;
            bool counting = false;
            ThreadStats atStart;
            const pid_t tid = gettid();
            while (!stop.load()) {
                if (!counting && measuring.load()) {
                    counting = true;
                    count = 0;
                    atStart = ThreadStats::Of(tid);
                }
                for (int first = 0; first < registers; first += RegistersPerRequest) {
                    const int n = std::min(RegistersPerRequest, registers - first);
                    if (modbus_read_registers(context, base + first, n, values.data() + first) == n) {
                        count += n;
                    }
                }
            }
            counts[static_cast<std::size_t>(c)] = count;
            stats[static_cast<std::size_t>(c)] = ThreadStats::Of(tid) - atStart;
            modbus_close(context);
            modbus_free(context);
        });
    }
    while (ready.load() < communications) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = SteadyClock::now();
    measuring = true;
    std::this_thread::sleep_for(Window);
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    long long values = 0;
    ThreadStats total;
    for (int c = 0; c < communications; ++c) {
        values += counts[static_cast<std::size_t>(c)];
        total += stats[static_cast<std::size_t>(c)];
    }
    return Figures::From(values, seconds, registers, total);
}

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

// Counts the values stored into the data objects of one communication and remembers the thread
// that stores them.
class DeliveryCounter final : public DataModel::ObserverAbs {
public:
    void PostUpdate(DataModel::DataAbs*) override
    {
        if (m_thread.load(std::memory_order_relaxed) == 0) {
            m_thread.store(gettid());
        }
        m_count.store(m_count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}
    long long Count() const { return m_count.load(std::memory_order_relaxed); }
    pid_t Thread() const { return m_thread.load(); }

private:
    std::atomic<long long> m_count{0};
    std::atomic<pid_t> m_thread{0};
};

// A communication with `registers` holding registers from `base`, each a data object.
struct Subscribed {
    lq::CommunicationProxy proxy;
    std::vector<std::unique_ptr<DataModel::Data<std::uint16_t>>> data;
    lq::Core::DataList list;
    DeliveryCounter counter;
};

std::unique_ptr<Subscribed> MakeCommunication(int port, int index, int base, int registers, const char* pollMs)
{
    lq::Utility::CommunicationProperties bag;
    bag.SetValue<std::string>("Driver", "modbus-tcp");
    bag.SetValue<std::string>("CommIndex", std::to_string(index));
    bag.SetValue<std::string>("Name", "Bench" + std::to_string(index));
    bag.SetValue<std::string>("Host", "127.0.0.1");
    bag.SetValue<std::string>("Port", std::to_string(port));
    bag.SetValue<std::string>("DefaultPollMs", pollMs);
    auto& manager = lq::Manager::Instance();
    manager.CreateCommunication(bag);
    auto result = std::make_unique<Subscribed>();
    result->proxy = manager.GetCommunication(static_cast<std::uint32_t>(index));
    for (int i = 0; i < registers; ++i) {
        result->data.push_back(std::make_unique<DataModel::Data<std::uint16_t>>());
        auto address = std::make_shared<lq::Core::TagAddress::Bag>();
        address->SetValue<std::int32_t>(lq::Core::TagAddress::Key::Table, 4);
        address->SetValue<std::int32_t>(lq::Core::TagAddress::Key::Unit, 1);
        address->SetValue<std::int32_t>(lq::Core::TagAddress::Key::Offset, base + i);
        Leaf leaf(result->data.back().get(), address);
        result->proxy.RegisterTag(leaf);
        result->data.back()->AddObserver(DataModel::ObserverWord::Borrowed(&result->counter));
        result->list.push_back(result->data.back().get());
    }
    result->proxy.RegistrationFinished();
    lq::Core::Command::SwitchState on(true, 0);
    result->proxy.Execute(on);
    return result;
}

Figures Cyclic(int port, int communications, int registers)
{
    std::vector<std::unique_ptr<Subscribed>> all;
    for (int c = 0; c < communications; ++c) {
        all.push_back(MakeCommunication(port, c, c * registers, registers, "0"));
        all.back()->proxy.Subscribe(all.back()->list, {}, {});
    }
    for (const auto& one : all) {
        while (one->counter.Count() < registers) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // until connected and read once
        }
    }
    std::vector<long long> counts;
    std::vector<ThreadStats> stats;
    for (const auto& one : all) {
        counts.push_back(one->counter.Count());
        stats.push_back(ThreadStats::Of(one->counter.Thread()));
    }
    const auto start = SteadyClock::now();
    std::this_thread::sleep_for(Window);
    long long values = 0;
    ThreadStats total;
    for (std::size_t c = 0; c < all.size(); ++c) {
        values += all[c]->counter.Count() - counts[c];
        total += ThreadStats::Of(all[c]->counter.Thread()) - stats[c];
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    lq::Manager::Destroy();
    return Figures::From(values, seconds, registers, total);
}

Figures Synchronous(int port, int registers)
{
    auto one = MakeCommunication(port, 0, 0, registers, "1000");
    while (!one->proxy.PriorityReadSync(one->list)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // until connected
    }
    long long count = 0;
    const auto start = SteadyClock::now();
    while (SteadyClock::now() - start < Window) {
        if (one->proxy.PriorityReadSync(one->list)) {
            count += registers;
        }
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    lq::Manager::Destroy();
    Figures figures;
    figures.valuesPerSecond = static_cast<double>(count) / seconds;
    return figures;
}

struct Case {
    const char* name;
    int communications;
    int registers; // per communication
    bool cyclic;
};

void Run(const Case& c, int port)
{
    std::vector<double> bare, library, ratio;
    std::vector<double> perPass[6]; // switches, CPU, wait: bare, library
    for (int round = 0; round < Rounds; ++round) {
        const Figures before = BareLoop(port, c.communications, c.registers);
        const Figures l = c.cyclic ? Cyclic(port, c.communications, c.registers) : Synchronous(port, c.registers);
        const Figures after = BareLoop(port, c.communications, c.registers);
        const double b = (before.valuesPerSecond + after.valuesPerSecond) / 2;
        bare.push_back(b);
        library.push_back(l.valuesPerSecond);
        ratio.push_back(b > 0 ? l.valuesPerSecond / b : 0.0);
        perPass[0].push_back((before.switchesPerPass + after.switchesPerPass) / 2);
        perPass[1].push_back(l.switchesPerPass);
        perPass[2].push_back((before.cpuUsPerPass + after.cpuUsPerPass) / 2);
        perPass[3].push_back(l.cpuUsPerPass);
        perPass[4].push_back((before.waitUsPerPass + after.waitUsPerPass) / 2);
        perPass[5].push_back(l.waitUsPerPass);
    }
    std::printf("%-36s %11.0f %11.0f %6.3f", c.name, Median(bare), Median(library), Median(ratio));
    if (c.cyclic) {
        std::printf("  %5.2f %5.2f  %6.0f %6.0f  %6.0f %6.0f\n", Median(perPass[0]), Median(perPass[1]),
                    Median(perPass[2]), Median(perPass[3]), Median(perPass[4]), Median(perPass[5]));
    } else {
        std::printf("\n");
    }
}

} // namespace

int main()
{
    const Case cases[] = {
        {"100 registers, 1 comm, cyclic", 1, 100, true},
        {"1,000 registers, 1 comm, cyclic", 1, 1000, true},
        {"10,000 registers, 4 comms, cyclic", 4, 2500, true},
        {"1,000 registers, sync priority read", 1, 1000, false},
    };
    Server server(10000);
    std::printf("Modbus TCP on loopback; medians of %d rounds (bare, library, bare; %.1f s each); per pass on the "
                "reading thread\n",
                Rounds, std::chrono::duration<double>(Window).count());
    std::printf("%-36s %11s %11s %6s  %11s  %13s  %13s\n", "", "values/s", "values/s", "", "switches",
                "CPU us", "CPU wait us");
    std::printf("%-36s %11s %11s %6s  %5s %5s  %6s %6s  %6s %6s\n", "", "bare", "library", "ratio", "bare", "lib",
                "bare", "lib", "bare", "lib");
    for (const Case& c : cases) {
        Run(c, server.Port());
    }
    std::printf("goals: cyclic ratio at least 0.95, sync priority read at least 0.9\n");
    return 0;
}
