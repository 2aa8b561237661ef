// PLC polling throughput against a local Modbus TCP server (libmodbus, one server thread per
// connection), each library case side by side with a bare libmodbus loop over the same
// registers in the same run, in the same requests of 125 registers:
//
//  - cyclic: holding registers subscribed at the shortest cycle (DefaultPollMs=0), counted as
//    values delivered to their data objects (every read changes every register, so every
//    delivery is a store that notifies), 100 and 1,000 registers on one communication and
//    10,000 on four;
//  - sync: 1,000 registers read by synchronous priority reads, counted per answered read, and
//    the bare loop on the same thread.
//
// The loopback's speed drifts with the machine's load. Both sides stay connected throughout and
// take turns in short windows (the library's communications are quiet during the bare loop's
// windows, the bare loop idle during the library's); each library window is compared with the
// mean of the bare windows on either side, and the median of those ratios is printed with the
// median rates. Per pass over all registers of a communication, on the threads that read (the
// library's I/O threads or the synchronous caller, the bare loop's own threads): context
// switches (those beyond the bare loop's are hand-offs between threads), time on a CPU and time
// waiting for one (the machine's load). Prints figures. A window in which a side delivered no
// value at all (a communication that never connected or stopped) leaves its case without a ratio
// and ends the program with 1.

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
#include <condition_variable>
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
// Library windows, each between two bare ones: short, so that the machine's load is nearly the
// same on both sides of a comparison, and many, so that their median is steady.
constexpr auto Slice = std::chrono::milliseconds(250);
constexpr int Slices = 15;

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

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// What the reading threads of one side did in one window.
struct Window {
    long long values = 0;
    double seconds = 0;
    ThreadStats stats;
};

// One thread per communication, each reading its own registers in requests of 125 while its
// side's window is open, and idle otherwise.
class BareLoop {
public:
    BareLoop(int port, int communications, int registers) : m_registers(registers)
    {
        m_counts = std::vector<std::atomic<long long>>(static_cast<std::size_t>(communications));
        m_tids = std::vector<std::atomic<pid_t>>(static_cast<std::size_t>(communications));
        for (int c = 0; c < communications; ++c) {
            m_threads.emplace_back([this, port, c] { Loop(port, c); });
        }
        for (auto& tid : m_tids) {
            while (tid.load() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    ~BareLoop()
    {
        m_stop = true;
        Open(true);
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

    Window Measure(std::chrono::milliseconds length)
    {
        Open(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // every thread is reading
        Window window = Take(length);
        Open(false);
        return window;
    }

private:
    void Open(bool open)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = open;
        }
        m_cv.notify_all();
    }

    Window Take(std::chrono::milliseconds length)
    {
        std::vector<long long> counts;
        std::vector<ThreadStats> stats;
        for (std::size_t c = 0; c < m_tids.size(); ++c) {
            counts.push_back(m_counts[c].load());
            stats.push_back(ThreadStats::Of(m_tids[c].load()));
        }
        const auto start = SteadyClock::now();
        std::this_thread::sleep_for(length);
        Window window;
        for (std::size_t c = 0; c < m_tids.size(); ++c) {
            window.values += m_counts[c].load() - counts[c];
            window.stats += ThreadStats::Of(m_tids[c].load()) - stats[c];
        }
        window.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        return window;
    }

    void Loop(int port, int c)
    {
        modbus_t* context = modbus_new_tcp("127.0.0.1", port);
        modbus_connect(context);
        modbus_set_slave(context, 1);
        std::vector<std::uint16_t> values(static_cast<std::size_t>(m_registers));
        const int base = c * m_registers;
        std::atomic<long long>& count = m_counts[static_cast<std::size_t>(c)];
        m_tids[static_cast<std::size_t>(c)] = gettid();
        while (!m_stop.load()) {
            if (!m_open.load()) {
                // Asleep until opened, as the library's quiet I/O threads are.
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [this] { return m_open.load(); });
                continue;
            }
            for (int first = 0; first < m_registers; first += RegistersPerRequest) {
                const int n = std::min(RegistersPerRequest, m_registers - first);
                if (modbus_read_registers(context, base + first, n, values.data() + first) == n) {
                    count.store(count.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
                }
            }
        }
        modbus_close(context);
        modbus_free(context);
    }

    const int m_registers;
    std::vector<std::atomic<long long>> m_counts;
    std::vector<std::atomic<pid_t>> m_tids;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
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

// The library's side: subscribed holding registers polled at the shortest cycle, quiet between
// its windows.
class Cyclic {
public:
    Cyclic(int port, int communications, int registers)
    {
        for (int c = 0; c < communications; ++c) {
            m_all.push_back(MakeCommunication(port, c, c * registers, registers, "0"));
            m_all.back()->proxy.Subscribe(m_all.back()->list, {}, {});
        }
        for (const auto& one : m_all) {
            while (one->counter.Count() < registers) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5)); // until connected and read once
            }
        }
        Quiet(true);
    }
    ~Cyclic() { lq::Manager::Destroy(); }

    Window Measure(std::chrono::milliseconds length)
    {
        Quiet(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // every I/O thread is reading
        std::vector<long long> counts;
        std::vector<ThreadStats> stats;
        for (const auto& one : m_all) {
            counts.push_back(one->counter.Count());
            stats.push_back(ThreadStats::Of(one->counter.Thread()));
        }
        const auto start = SteadyClock::now();
        std::this_thread::sleep_for(length);
        Window window;
        for (std::size_t c = 0; c < m_all.size(); ++c) {
            window.values += m_all[c]->counter.Count() - counts[c];
            window.stats += ThreadStats::Of(m_all[c]->counter.Thread()) - stats[c];
        }
        window.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        Quiet(true);
        return window;
    }

private:
    void Quiet(bool quiet)
    {
        for (const auto& one : m_all) {
            lq::Core::Command::Quiet command(quiet);
            one->proxy.Execute(command);
        }
    }

    std::vector<std::unique_ptr<Subscribed>> m_all;
};

// The library's side: the registers read by synchronous priority reads on this thread; the bare
// loop's side the same registers in requests of 125 on this thread too.
class Synchronous {
public:
    Synchronous(int port, int registers) : m_registers(registers)
    {
        m_one = MakeCommunication(port, 0, 0, registers, "1000");
        while (!m_one->proxy.PriorityReadSync(m_one->list)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // until connected
        }
        m_bare = modbus_new_tcp("127.0.0.1", port);
        modbus_connect(m_bare);
        modbus_set_slave(m_bare, 1);
    }
    ~Synchronous()
    {
        modbus_close(m_bare);
        modbus_free(m_bare);
        lq::Manager::Destroy();
    }

    Window Library(std::chrono::milliseconds length)
    {
        return Loop(length, [this] { return m_one->proxy.PriorityReadSync(m_one->list); });
    }
    Window Bare(std::chrono::milliseconds length)
    {
        std::vector<std::uint16_t> values(static_cast<std::size_t>(m_registers));
        return Loop(length, [&] {
            bool all = true;
            for (int first = 0; first < m_registers; first += RegistersPerRequest) {
                const int n = std::min(RegistersPerRequest, m_registers - first);
                all = modbus_read_registers(m_bare, first, n, values.data() + first) == n && all;
            }
            return all;
        });
    }

private:
    template <class Read>
    Window Loop(std::chrono::milliseconds length, const Read& read)
    {
        const pid_t tid = gettid();
        const ThreadStats before = ThreadStats::Of(tid);
        Window window;
        const auto start = SteadyClock::now();
        while (SteadyClock::now() - start < length) {
            if (read()) {
                window.values += m_registers;
            }
        }
        window.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        window.stats = ThreadStats::Of(tid) - before;
        return window;
    }

    const int m_registers;
    std::unique_ptr<Subscribed> m_one;
    modbus_t* m_bare = nullptr;
};

struct Case {
    const char* name;
    int communications;
    int registers; // per communication
    bool cyclic;
};

// Per pass over all registers of a communication.
struct PerPass {
    double switches = 0;
    double cpuUs = 0;
    double waitUs = 0;

    static PerPass Of(const std::vector<Window>& windows, int registers)
    {
        long long values = 0;
        ThreadStats total;
        for (const Window& window : windows) {
            values += window.values;
            total += window.stats;
        }
        const double passes = static_cast<double>(values) / registers;
        if (passes <= 0) {
            return {};
        }
        return {static_cast<double>(total.switches) / passes, static_cast<double>(total.cpuNs) / passes / 1000,
                static_cast<double>(total.waitNs) / passes / 1000};
    }
};

double Rate(const Window& window)
{
    return window.seconds > 0 ? static_cast<double>(window.values) / window.seconds : 0.0;
}

// False when a window of either side delivered no value.
bool Run(const Case& c, int port)
{
    // Bare, library, bare, library, ..., bare: each library window against the mean of the bare
    // windows on either side.
    std::vector<Window> bare, library;
    if (c.cyclic) {
        BareLoop loop(port, c.communications, c.registers);
        Cyclic polled(port, c.communications, c.registers);
        bare.push_back(loop.Measure(Slice));
        for (int i = 0; i < Slices; ++i) {
            library.push_back(polled.Measure(Slice));
            bare.push_back(loop.Measure(Slice));
        }
    } else {
        Synchronous reads(port, c.registers);
        bare.push_back(reads.Bare(Slice));
        for (int i = 0; i < Slices; ++i) {
            library.push_back(reads.Library(Slice));
            bare.push_back(reads.Bare(Slice));
        }
    }
    std::vector<double> bareRates, libraryRates, ratios;
    for (const Window& window : bare) {
        bareRates.push_back(Rate(window));
    }
    for (std::size_t i = 0; i < library.size(); ++i) {
        const double around = (Rate(bare[i]) + Rate(bare[i + 1])) / 2;
        libraryRates.push_back(Rate(library[i]));
        ratios.push_back(around > 0 ? Rate(library[i]) / around : 0.0);
    }
    const auto empty = [](const Window& window) { return window.values == 0; };
    if (std::any_of(bare.begin(), bare.end(), empty) || std::any_of(library.begin(), library.end(), empty)) {
        std::printf("%-36s FAILED: a window of the %s delivered no value\n", c.name,
                    std::any_of(library.begin(), library.end(), empty) ? "library" : "bare loop");
        return false;
    }
    const PerPass b = PerPass::Of(bare, c.registers);
    const PerPass l = PerPass::Of(library, c.registers);
    std::printf("%-36s %11.0f %11.0f %6.3f  %5.2f %5.2f  %6.0f %6.0f  %6.0f %6.0f\n", c.name, Median(bareRates),
                Median(libraryRates), Median(ratios), b.switches, l.switches, b.cpuUs, l.cpuUs, b.waitUs, l.waitUs);
    return true;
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
    std::printf("Modbus TCP on loopback; medians of %d library windows of %.2f s, each between two bare ones; per "
                "pass on the reading thread\n",
                Slices, std::chrono::duration<double>(Slice).count());
    std::printf("%-36s %11s %11s %6s  %11s  %13s  %13s\n", "", "values/s", "values/s", "", "switches",
                "CPU us", "CPU wait us");
    std::printf("%-36s %11s %11s %6s  %5s %5s  %6s %6s  %6s %6s\n", "", "bare", "library", "ratio", "bare", "lib",
                "bare", "lib", "bare", "lib");
    bool delivered = true;
    for (const Case& c : cases) {
        delivered = Run(c, server.Port()) && delivered;
    }
    std::printf("goals: cyclic ratio at least 0.95, sync priority read at least 0.9\n");
    return delivered ? 0 : 1;
}
