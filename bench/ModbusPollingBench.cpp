// PLC polling throughput against a local Modbus TCP server (libmodbus, one server thread per
// connection, in this process and so on the same CPUs), each library case side by side with a
// bare libmodbus loop over the same registers in the same run, in the same requests of 125
// registers. The bare loop is the program a plant engineer writes with libmodbus to show values
// on a screen: it keeps the values where its screen reads them, a block copy of each answer
// under one lock and a generation counter the screen looks at to see a change.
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
// waiting for one (the machine's load).
//
// Every window is checked after it closed, outside its timing: each reading thread delivered at
// least one pass over its registers, and every register read back (the data object's value, the
// bare loop's screen block) holds what the server sent last for it. Every wait (a first value, a
// quiet communication, an idle bare loop) has a limit. A failed check or a wait that ran out
// fails its case: it prints no figures and the program ends with 1.

#include "bench/LoopbackListener.h"
#include "bench/MedianReporter.h"
#include "platform/lq/Command.h"
#include "platform/lq/CommTag.h"
#include "platform/lq/DataModel.h"
#include "platform/lq/Manager.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int RegistersPerRequest = 125;

constexpr std::uint64_t RequestsPerPass(int registers)
{
    return static_cast<std::uint64_t>((registers + RegistersPerRequest - 1) / RegistersPerRequest);
}
// Library windows, each between two bare ones: short, so that the machine's load is nearly the
// same on both sides of a comparison, and many, so that their median is steady.
constexpr auto Slice = std::chrono::milliseconds(250);
constexpr int Slices = 15;
// The limit of every wait: for a connection and a first pass, for a side to start reading or to
// fall quiet. Above the longest reconnect back-off (10 s), after which a communication whose
// answer came too late on a loaded machine reads again; reached only when a side stopped.
constexpr auto WaitLimit = std::chrono::seconds(30);

// Polls `done` until it holds or the wait limit is reached; whether it held.
bool WaitUntil(const std::function<bool()>& done)
{
    const auto end = SteadyClock::now() + WaitLimit;
    while (!done()) {
        if (SteadyClock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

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

// Where the threads run. Each connection's reading thread (a bare loop's, a communication's I/O
// thread, the synchronous caller) and the server's thread that answers it share one CPU: the
// connection's own slot among the two CPUs this program may use (communication c in slot c mod
// 2). Left to the scheduler, some runs put a connection's two threads on one CPU and others on
// two, where every answer is a wake-up across CPUs (on a virtual machine several times dearer
// than a pass's work), and a side's rate changed fourfold from one run to the next.
class Placement {
public:
    Placement()
    {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE && m_cpus.size() < 2; ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    m_cpus.push_back(cpu);
                }
            }
        }
    }
    // Moves the thread (0: the calling one) to the slot's CPU; the threads it starts from now on
    // start there too.
    void Pin(pid_t thread, int slot) const
    {
        if (m_cpus.empty()) {
            return;
        }
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(m_cpus[static_cast<std::size_t>(slot) % m_cpus.size()], &cpus);
        sched_setaffinity(thread, sizeof(cpus), &cpus);
    }
    std::size_t Cpus() const { return m_cpus.size(); }

private:
    std::vector<int> m_cpus;
};

class Server {
public:
    Server(int registers, const Placement& placement)
        : m_sent(static_cast<std::size_t>(registers)), m_placement(placement)
    {
        m_mapping = modbus_mapping_new(0, 0, registers, 0);
        const Bench::LoopbackListener listener = Bench::ListenOnLoopback(16);
        m_listen = listener.socket;
        m_port = listener.port;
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
    // From now on a connection's thread is placed in the slot of the registers it is asked for:
    // `perSlot` registers a slot.
    void PlaceBy(int perSlot) const { m_perSlot = perSlot; }
    const Placement& Places() const { return m_placement; }
    // The value last sent for the register.
    std::uint16_t Sent(int reg) const { return m_sent[static_cast<std::size_t>(reg)].load(); }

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
        int slot = -1;
        for (;;) {
            const int length = modbus_receive(context, query);
            if (length < 0) {
                break;
            }
            if (length > header + 4 && query[header] == MODBUS_FC_READ_HOLDING_REGISTERS) {
                const int first = (query[header + 1] << 8) | query[header + 2];
                const int count = (query[header + 3] << 8) | query[header + 4];
                if (const int wanted = first / m_perSlot.load(std::memory_order_relaxed); wanted != slot) {
                    slot = wanted;
                    m_placement.Pin(0, slot);
                }
                ++generation;
                for (int i = first; i < first + count && i < m_mapping->nb_registers; ++i) {
                    m_mapping->tab_registers[i] = generation;
                    m_sent[static_cast<std::size_t>(i)].store(generation, std::memory_order_relaxed);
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
    std::vector<std::atomic<std::uint16_t>> m_sent;
    const Placement& m_placement;
    mutable std::atomic<int> m_perSlot{1 << 16};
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

// What the reading threads of one side did in one window; `fault` says what was wrong when its
// check failed.
struct Window {
    long long values = 0;
    double seconds = 0;
    ThreadStats stats;
    std::string fault;
};

// Empty when each register from `base` holds what the server sent last for it.
std::string ReadBack(const char* side, const Server& server, int base, int registers,
                     const std::function<std::uint16_t(int)>& held)
{
    for (int i = 0; i < registers; ++i) {
        if (held(i) != server.Sent(base + i)) {
            return std::string(side) + ": register " + std::to_string(base + i) + " holds " +
                std::to_string(held(i)) + ", the server sent " + std::to_string(server.Sent(base + i));
        }
    }
    return {};
}

// The bare program's values as its screen reads them: each answer copied in as a block under
// one lock, with a generation counter the screen compares to know whether to draw again.
class ScreenBlock {
public:
    explicit ScreenBlock(int registers) : m_values(static_cast<std::size_t>(registers)) {}

    void Put(int first, const std::uint16_t* values, int count)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::copy_n(values, count, m_values.begin() + first);
        m_generation.store(m_generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        m_delivered.store(m_delivered.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    }
    std::uint16_t Get(int reg) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_values[static_cast<std::size_t>(reg)];
    }
    std::uint64_t Generation() const { return m_generation.load(std::memory_order_acquire); }
    // Values copied in so far: the benchmark's count, as the library's observer counts its.
    long long Delivered() const { return m_delivered.load(std::memory_order_relaxed); }

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint16_t> m_values;
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<long long> m_delivered{0};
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

// One thread per communication, each reading its own registers in requests of 125 while its
// side's window is open, and idle otherwise. Each answer is copied into the connection's screen
// block: the work a value read is there for.
class BareLoop {
public:
    BareLoop(const Server& server, int communications, int registers)
        : m_server(server), m_registers(registers), m_communications(communications)
    {
        m_tids = std::vector<pid_t>(static_cast<std::size_t>(communications));
        for (int c = 0; c < communications; ++c) {
            m_screens.push_back(std::make_unique<ScreenBlock>(registers));
        }
        for (int c = 0; c < communications; ++c) {
            m_threads.emplace_back([this, c] { Loop(c); });
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_idleCv.wait_for(lock, WaitLimit, [this] { return m_idle == m_communications; })) {
            m_fault = "bare loop: a thread did not start";
        }
    }
    ~BareLoop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }
    const std::string& Fault() const { return m_fault; }

    Window Measure(std::chrono::milliseconds length)
    {
        Window window;
        std::vector<long long> counts;
        std::vector<std::uint64_t> generations;
        std::vector<ThreadStats> stats;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (const auto& screen : m_screens) {
                counts.push_back(screen->Delivered());
            }
            m_open = true;
            m_cv.notify_all();
            // Every thread is reading.
            if (!m_idleCv.wait_for(lock, WaitLimit, [this] { return m_idle == 0; })) {
                window.fault = "bare loop: a thread did not start reading";
            }
        }
        if (window.fault.empty() && !WaitUntil([&] { return Started(counts); })) {
            window.fault = "bare loop: a thread delivered no value";
        }
        for (std::size_t c = 0; c < m_tids.size(); ++c) {
            counts[c] = m_screens[c]->Delivered();
            generations.push_back(m_screens[c]->Generation());
            stats.push_back(ThreadStats::Of(m_tids[c]));
        }
        const auto start = SteadyClock::now();
        std::this_thread::sleep_for(length);
        for (std::size_t c = 0; c < m_tids.size(); ++c) {
            const long long delivered = m_screens[c]->Delivered() - counts[c];
            const std::uint64_t requests = m_screens[c]->Generation() - generations[c];
            window.values += delivered;
            window.stats += ThreadStats::Of(m_tids[c]) - stats[c];
            if ((delivered < m_registers || requests < RequestsPerPass(m_registers)) && window.fault.empty()) {
                window.fault = "bare loop: " + std::to_string(delivered) + " values in " + std::to_string(requests) +
                    " generations of a window, not one pass";
            }
        }
        window.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_open = false;
        if (!m_idleCv.wait_for(lock, WaitLimit, [this] { return m_idle == m_communications; })) {
            window.fault = "bare loop: a thread did not stop reading";
            return window;
        }
        for (int c = 0; c < m_communications && window.fault.empty(); ++c) {
            const ScreenBlock& screen = *m_screens[static_cast<std::size_t>(c)];
            window.fault = ReadBack("bare loop", m_server, c * m_registers, m_registers,
                                    [&](int i) { return screen.Get(i); });
        }
        return window;
    }

private:
    bool Started(const std::vector<long long>& counts) const
    {
        for (std::size_t c = 0; c < counts.size(); ++c) {
            if (m_screens[c]->Delivered() == counts[c]) {
                return false;
            }
        }
        return true;
    }

    void Loop(int c)
    {
        modbus_t* context = modbus_new_tcp("127.0.0.1", m_server.Port());
        modbus_connect(context);
        modbus_set_slave(context, 1);
        std::uint16_t values[RegistersPerRequest];
        const int base = c * m_registers;
        ScreenBlock& screen = *m_screens[static_cast<std::size_t>(c)];
        m_tids[static_cast<std::size_t>(c)] = gettid();
        m_server.Places().Pin(0, c);
        for (;;) {
            {
                // Asleep until opened, as the library's quiet I/O threads are.
                std::unique_lock<std::mutex> lock(m_mutex);
                if (!m_open) {
                    ++m_idle;
                    m_idleCv.notify_all();
                    m_cv.wait(lock, [this] { return m_open || m_stop; });
                    --m_idle;
                    m_idleCv.notify_all();
                }
                if (m_stop) {
                    break;
                }
            }
            for (int first = 0; first < m_registers; first += RegistersPerRequest) {
                const int n = std::min(RegistersPerRequest, m_registers - first);
                if (modbus_read_registers(context, base + first, n, values) == n) {
                    screen.Put(first, values, n);
                }
            }
        }
        modbus_close(context);
        modbus_free(context);
    }

    const Server& m_server;
    const int m_registers;
    const int m_communications;
    std::vector<std::unique_ptr<ScreenBlock>> m_screens; // by communication
    std::vector<pid_t> m_tids; // written before each thread's first count of the idle ones
    std::string m_fault;
    std::mutex m_mutex; // the three below
    std::condition_variable m_cv;
    std::condition_variable m_idleCv;
    bool m_open = false;
    bool m_stop = false;
    int m_idle = 0;
    std::vector<std::thread> m_threads;
};

// The library's side: subscribed holding registers polled at the shortest cycle, quiet between
// its windows.
class Cyclic {
public:
    Cyclic(const Server& server, int communications, int registers) : m_server(server), m_registers(registers)
    {
        for (int c = 0; c < communications; ++c) {
            m_all.push_back(MakeCommunication(server.Port(), c, c * registers, registers, "0"));
            m_all.back()->proxy.Subscribe(m_all.back()->list, {}, {});
        }
        for (const auto& one : m_all) {
            if (!WaitUntil([&] { return one->counter.Count() >= registers; })) { // connected and read once
                m_fault = "library: no first pass over the registers";
                return;
            }
        }
        for (std::size_t c = 0; c < m_all.size(); ++c) {
            server.Places().Pin(m_all[c]->counter.Thread(), static_cast<int>(c));
        }
        Quiet(true);
    }
    ~Cyclic() { lq::Manager::Destroy(); }
    const std::string& Fault() const { return m_fault; }

    Window Measure(std::chrono::milliseconds length)
    {
        Window window;
        std::vector<long long> counts;
        for (const auto& one : m_all) {
            counts.push_back(one->counter.Count());
        }
        Quiet(false);
        for (std::size_t c = 0; c < m_all.size() && window.fault.empty(); ++c) { // every I/O thread is reading
            if (!WaitUntil([&] { return m_all[c]->counter.Count() != counts[c]; })) {
                window.fault = "library: a communication delivered no value";
            }
        }
        counts.clear();
        std::vector<ThreadStats> stats;
        for (const auto& one : m_all) {
            counts.push_back(one->counter.Count());
            stats.push_back(ThreadStats::Of(one->counter.Thread()));
        }
        const auto start = SteadyClock::now();
        std::this_thread::sleep_for(length);
        for (std::size_t c = 0; c < m_all.size(); ++c) {
            const long long delivered = m_all[c]->counter.Count() - counts[c];
            window.values += delivered;
            window.stats += ThreadStats::Of(m_all[c]->counter.Thread()) - stats[c];
            if (delivered < m_registers && window.fault.empty()) {
                window.fault = "library: " + std::to_string(delivered) + " values in a window, not one pass";
            }
        }
        window.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        Quiet(true);
        // Quiet once the pass under way is stored: then every data object holds the server's last.
        for (std::size_t c = 0; c < m_all.size() && window.fault.empty(); ++c) {
            const Subscribed& one = *m_all[c];
            std::string fault;
            const bool same = WaitUntil([&] {
                fault = ReadBack("library", m_server, static_cast<int>(c) * m_registers, m_registers,
                                 [&](int i) { return one.data[static_cast<std::size_t>(i)]->Get(); });
                return fault.empty();
            });
            if (!same) {
                window.fault = fault;
            }
        }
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

    const Server& m_server;
    const int m_registers;
    std::vector<std::unique_ptr<Subscribed>> m_all;
    std::string m_fault;
};

// The library's side: the registers read by synchronous priority reads on this thread; the bare
// loop's side the same registers in requests of 125 on this thread too.
class Synchronous {
public:
    Synchronous(const Server& server, int registers)
        : m_server(server), m_registers(registers), m_screen(registers)
    {
        m_one = MakeCommunication(server.Port(), 0, 0, registers, "1000");
        if (!WaitUntil([this] { return m_one->proxy.PriorityReadSync(m_one->list); })) { // connected
            m_fault = "library: no synchronous read answered";
        }
        m_bare = modbus_new_tcp("127.0.0.1", server.Port());
        modbus_connect(m_bare);
        modbus_set_slave(m_bare, 1);
    }
    ~Synchronous()
    {
        modbus_close(m_bare);
        modbus_free(m_bare);
        lq::Manager::Destroy();
    }
    const std::string& Fault() const { return m_fault; }

    Window Library(std::chrono::milliseconds length)
    {
        Window window = Loop(length, [this] { return m_one->proxy.PriorityReadSync(m_one->list); });
        if (window.fault.empty()) {
            window.fault = ReadBack("library", m_server, 0, m_registers,
                                    [this](int i) { return m_one->data[static_cast<std::size_t>(i)]->Get(); });
        }
        return window;
    }
    Window Bare(std::chrono::milliseconds length)
    {
        const std::uint64_t generation = m_screen.Generation();
        Window window = Loop(length, [&] {
            bool all = true;
            std::uint16_t values[RegistersPerRequest];
            for (int first = 0; first < m_registers; first += RegistersPerRequest) {
                const int n = std::min(RegistersPerRequest, m_registers - first);
                if (modbus_read_registers(m_bare, first, n, values) != n) {
                    all = false;
                    continue;
                }
                m_screen.Put(first, values, n);
            }
            return all;
        });
        if (window.fault.empty() && m_screen.Generation() - generation < RequestsPerPass(m_registers)) {
            window.fault = "bare loop: the screen block's generation did not advance by a pass";
        }
        if (window.fault.empty()) {
            window.fault = ReadBack("bare loop", m_server, 0, m_registers, [this](int i) { return m_screen.Get(i); });
        }
        return window;
    }

private:
    // Reads until the window closes; fails the window when its last read was not answered.
    template <class Read>
    Window Loop(std::chrono::milliseconds length, const Read& read)
    {
        const pid_t tid = gettid();
        const ThreadStats before = ThreadStats::Of(tid);
        Window window;
        bool answered = false;
        const auto start = SteadyClock::now();
        while (SteadyClock::now() - start < length) {
            answered = read();
            if (answered) {
                window.values += m_registers;
            }
        }
        window.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        window.stats = ThreadStats::Of(tid) - before;
        if (!answered) {
            window.fault = "the last read of a window was not answered";
        }
        return window;
    }

    const Server& m_server;
    const int m_registers;
    ScreenBlock m_screen; // the bare loop's
    std::unique_ptr<Subscribed> m_one;
    modbus_t* m_bare = nullptr;
    std::string m_fault;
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

// The windows of one case: bare, library, bare, library, ..., bare. Empty when a set-up failed;
// ends with the first window whose check failed.
struct Windows {
    std::vector<Window> bare, library;
    std::string fault;

    bool Take(Window window, std::vector<Window>& side)
    {
        fault = window.fault;
        side.push_back(std::move(window));
        return fault.empty();
    }
    template <class Side>
    void Alternate(Side& side)
    {
        if (!Take(side.Bare(), bare)) {
            return;
        }
        for (int i = 0; i < Slices; ++i) {
            if (!Take(side.Library(), library) || !Take(side.Bare(), bare)) {
                return;
            }
        }
    }
};

// The cyclic case's two sides as Alternate takes them.
struct CyclicSides {
    BareLoop& loop;
    Cyclic& polled;
    Window Bare() { return loop.Measure(Slice); }
    Window Library() { return polled.Measure(Slice); }
};

struct SyncSides {
    Synchronous& reads;
    Window Bare() { return reads.Bare(Slice); }
    Window Library() { return reads.Library(Slice); }
};

Windows Compare(const Case& c, const Server& server)
{
    server.PlaceBy(c.registers);
    Windows windows;
    if (c.cyclic) {
        BareLoop loop(server, c.communications, c.registers);
        Cyclic polled(server, c.communications, c.registers);
        windows.fault = !loop.Fault().empty() ? loop.Fault() : polled.Fault();
        if (windows.fault.empty()) {
            CyclicSides sides{loop, polled};
            windows.Alternate(sides);
        }
    } else {
        Synchronous reads(server, c.registers);
        windows.fault = reads.Fault();
        if (windows.fault.empty()) {
            SyncSides sides{reads};
            windows.Alternate(sides);
        }
    }
    return windows;
}

// One case, all its windows in one run of the library; its figures are counters, and a failed
// check leaves it without them.
void RunCase(benchmark::State& state, const Case& c, const Server& server)
{
    for (auto _ : state) {
        const Windows windows = Compare(c, server);
        if (!windows.fault.empty()) {
            FailCheck(state, windows.fault);
            state.SetIterationTime(1);
            continue;
        }
        std::vector<double> bareRates, libraryRates, ratios;
        double seconds = 0;
        for (const Window& window : windows.bare) {
            bareRates.push_back(Rate(window));
        }
        for (std::size_t i = 0; i < windows.library.size(); ++i) {
            const double around = (Rate(windows.bare[i]) + Rate(windows.bare[i + 1])) / 2;
            libraryRates.push_back(Rate(windows.library[i]));
            ratios.push_back(Rate(windows.library[i]) / around);
            seconds += windows.library[i].seconds;
        }
        state.SetIterationTime(seconds);
        const PerPass b = PerPass::Of(windows.bare, c.registers);
        const PerPass l = PerPass::Of(windows.library, c.registers);
        state.counters["bare/s"] = Median(bareRates);
        state.counters["library/s"] = Median(libraryRates);
        state.counters["ratio"] = Median(ratios);
        state.counters["switches bare"] = b.switches;
        state.counters["switches lib"] = l.switches;
        state.counters["cpu us bare"] = b.cpuUs;
        state.counters["cpu us lib"] = l.cpuUs;
        state.counters["wait us bare"] = b.waitUs;
        state.counters["wait us lib"] = l.waitUs;
    }
}

} // namespace

int main(int argc, char** argv)
{
    static const Case cases[] = {
        {"cyclic/100 registers, 1 comm", 1, 100, true},
        {"cyclic/1,000 registers, 1 comm", 1, 1000, true},
        {"cyclic/10,000 registers, 4 comms", 4, 2500, true},
        {"sync/1,000 registers, priority read", 1, 1000, false},
    };
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const Placement placement;
    placement.Pin(0, 0); // the synchronous caller's slot, and the first communication's
    const Server server(10000, placement);
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark(c.name, [&c, &server](benchmark::State& state) { RunCase(state, c, server); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    MedianReporter reporter(MedianReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nModbus TCP on loopback; medians of %d library windows of %.2f s, each between two bare ones; per "
                "pass on the reading thread; %s\n",
                Slices, std::chrono::duration<double>(Slice).count(),
                placement.Cpus() > 1 ? "each connection's two threads on one of two CPUs" : "all on one CPU");
    std::printf("%-36s %11s %11s %6s  %11s  %13s  %13s\n", "", "values/s", "values/s", "", "switches", "CPU us",
                "CPU wait us");
    std::printf("%-36s %11s %11s %6s  %5s %5s  %6s %6s  %6s %6s\n", "", "bare", "library", "ratio", "bare", "lib",
                "bare", "lib", "bare", "lib");
    for (const Case& c : cases) {
        const std::string name = c.name;
        if (reporter.Failed(name)) {
            std::printf("%-36s no figures (its check failed)\n", c.name);
            continue;
        }
        if (reporter.Counter(name, "ratio", -1) < 0) {
            continue; // not run (--benchmark_filter)
        }
        const auto counter = [&](const char* which) { return reporter.Counter(name, which); };
        std::printf("%-36s %11.0f %11.0f %6.3f  %5.2f %5.2f  %6.0f %6.0f  %6.0f %6.0f\n", c.name, counter("bare/s"),
                    counter("library/s"), counter("ratio"), counter("switches bare"), counter("switches lib"),
                    counter("cpu us bare"), counter("cpu us lib"), counter("wait us bare"), counter("wait us lib"));
    }
    std::printf("goals: cyclic ratio at least 0.95, sync priority read at least 0.9\n");
    return reporter.ReportFailures();
}
