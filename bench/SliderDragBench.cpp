// How long one drag step of a slider that writes while dragging holds the GUI thread, its tag on a
// Modbus TCP PLC (a libmodbus server on loopback; the runtime's Modbus communication, its
// assign-and-write installed as the tag services install it). The slider is made by the slider
// factory from its record, as a screen reads it, on the runtime's renderer. One iteration is one
// drag over the track: press on the knob, 20 steps, release; each step (the call that moves the
// knob) is timed and the longest is the iteration's time. The "frames" counter is the longest
// step of all iterations in frames of 60 Hz (goal: at most 1). After every step, untimed, the
// server is asked for the register, within a bound: each value the step gave the tag must reach
// it, and the value let go of must be there at the release. The first value that does not arrive
// ends the benchmark with its cause: it shows no figures and the program ends with 1, after at
// most two waits of 5 s (the first value, then the one that did not come); the waits of the
// whole run end within 600 s.

#include "bench/LoopbackListener.h"
#include "bench/MedianReporter.h"
#include "bench/RuntimeWorld.h"
#include "bench/WaitBudget.h"
#include "communication/CommunicationDirectory.h"
#include "controls/valuefields/SliderFactory.h"
#include "platform/lq/CommTag.h"
#include "platform/lq/Command.h"
#include "platform/lq/DataModel.h"
#include "platform/lq/Manager.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "tests/platform/lq/LqTestSupport.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kPx = 0x10000;
constexpr uint32_t kTagId = 1;
constexpr int kRegister = 10;
constexpr int kSteps = 20;
// How long a value may take to reach the server before the benchmark fails, and all of the run's
// waits together (below report.sh's 900 s for the program).
constexpr auto kArrival = std::chrono::seconds(5);
constexpr auto kAllWaits = std::chrono::seconds(600);

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The PLC: holding registers served by libmodbus, one connection at a time.
class Server {
public:
    Server()
    {
        m_mapping = modbus_mapping_new(0, 0, 64, 0);
        const Bench::LoopbackListener listener = Bench::ListenOnLoopback(4);
        m_listen = listener.socket;
        m_port = listener.port;
        m_thread = std::thread([this] { Serve(); });
    }
    ~Server()
    {
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_client >= 0) {
                shutdown(m_client, SHUT_RDWR);
            }
        }
        m_thread.join();
        close(m_listen);
        modbus_mapping_free(m_mapping);
    }
    int Port() const { return m_port; }
    int Register(int address)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int16_t>(m_mapping->tab_registers[address]);
    }

private:
    void Serve()
    {
        while (!m_stop) {
            const int client = accept(m_listen, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_client = client;
            }
            modbus_t* context = modbus_new_tcp("127.0.0.1", 0);
            modbus_set_socket(context, client);
            std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
            for (;;) {
                const int length = modbus_receive(context, query);
                if (length < 0) {
                    break;
                }
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (length > 0) {
                    modbus_reply(context, query, length, m_mapping);
                }
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_client = -1;
            }
            close(client);
            modbus_free(context);
        }
    }

    modbus_mapping_t* m_mapping = nullptr;
    int m_listen = -1;
    int m_port = 0;
    int m_client = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::thread m_thread;
};

// The tag on holding register kRegister of communication 0, the communication on, the writes at
// the operator's touch installed.
class Plc {
public:
    explicit Plc(int port)
    {
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(kTagId, 4);
        auto owned = std::make_unique<NumericValue<int16_t>>(int16_t{0});
        tag = owned.get();
        TagRegistry::Instance().SetValue(kTagId, TagRegistry::ValueWord::Owned(std::move(owned)));
        tag->SetCommIndex(0);
        lq::Utility::CommunicationProperties bag;
        bag.SetValue<std::string>("Driver", "modbus-tcp");
        bag.SetValue<std::string>("CommIndex", "0");
        bag.SetValue<std::string>("Name", "Bench0");
        bag.SetValue<std::string>("Host", "127.0.0.1");
        bag.SetValue<std::string>("Port", std::to_string(port));
        auto& manager = lq::Manager::Instance();
        manager.CreateCommunication(bag);
        proxy = manager.GetCommunication(0);
        auto address = std::make_shared<lq::Core::TagAddress::Bag>();
        address->SetValue<std::int32_t>(lq::Core::TagAddress::Key::Table, 4);
        address->SetValue<std::int32_t>(lq::Core::TagAddress::Key::Unit, 1);
        address->SetValue<std::int32_t>(lq::Core::TagAddress::Key::Offset, kRegister);
        leaf = std::make_unique<LqTest::Leaf>(tag->GetData(), address);
        proxy.RegisterTag(*leaf);
        proxy.RegistrationFinished();
        CommunicationDirectory::Instance().SetCommunicationCount(1);
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
        lq::Core::Command::SwitchState on(true, 0);
        proxy.Execute(on);
    }
    ~Plc()
    {
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr);
        CommunicationDirectory::Instance().SetCommunicationCount(0);
        lq::Manager::Destroy();
        TagRegistry::DestroyInstance();
    }

    NumericValue<int16_t>* tag = nullptr;
    lq::CommunicationProxy proxy;
    std::unique_ptr<LqTest::Leaf> leaf;
};

// A horizontal slider of 0..100 over 200 px of travel, writing while dragging.
std::unique_ptr<Slider> MakeSlider(CGUICompositeObject& root)
{
    ObjectHeader header;
    header.left = 20;
    header.top = 20;
    header.right = 240;
    header.bottom = 50;
    header.touchByte = 0x81;
    header.frameStyle = 5;
    SliderRecord record;
    record.tagId = kTagId;
    record.direction = 2;
    record.knobSize = 20;
    record.knobFrameStyle = 1;
    const int64_t low = 0;
    const int64_t high = 100;
    std::memcpy(record.minimum.data(), &low, 8);
    std::memcpy(record.maximum.data(), &high, 8);
    auto value = std::make_unique<DisplayableValue>(kTagId, uint8_t{0}, nullptr, uint16_t{0}, uint8_t{0});
    std::unique_ptr<Slider> slider = SliderFactory::Create(&root, nullptr, header, std::move(value), record, ControlDefaults());
    if (slider != nullptr) {
        slider->UpdateLayout();
    }
    return slider;
}

struct Scene {
    Scene() : plc(server.Port()) {}

    Server server;
    RuntimeWorld world{320, 240};
    Plc plc;
};

// What is wrong with one drag (press, the steps, release), if anything; the longest step into
// `stall`. It stops at the first fault: after one, every later wait would run out as well.
std::string Drag(Scene& scene, Slider& slider, const WaitBudget& waits, bool right, double& stall)
{
    const int32_t y = 35 * kPx;
    const int from = right ? 30 : 230;
    const int to = right ? 230 : 30;
    int32_t x = (right ? 20 + 10 : 20 + 210) * kPx;
    slider.OnButtonDown(x, y);
    if (!slider.Knob().Common().IsSelected()) {
        return "the press missed the knob";
    }
    int shown = static_cast<int>(slider.Shadow().GetValue()->AsInt64());
    for (int step = 1; step <= kSteps; ++step) {
        const int32_t next = (from + (to - from) * step / kSteps) * kPx;
        const Clock::time_point begin = Clock::now();
        slider.DoDrag(next - x, 0, next, y);
        stall = std::max(stall, Seconds(Clock::now() - begin));
        x = next;
        // The value the knob's place gives (the slider's copy of it), new at every step.
        const auto value = static_cast<int>(slider.Shadow().GetValue()->AsInt64());
        if (value == shown) {
            return "step " + std::to_string(step) + " did not move the value";
        }
        shown = value;
        if (const std::string late = waits.Wait([&] { return scene.server.Register(kRegister) == value; }, kArrival);
            !late.empty()) {
            return "step " + std::to_string(step) + "'s value " + std::to_string(value) + " did not reach the PLC " +
                   late + " (it holds " + std::to_string(scene.server.Register(kRegister)) + ")";
        }
    }
    slider.OnButtonUp(x, y);
    const int value = scene.plc.tag->GetValue();
    if (value != (right ? 100 : 0) || scene.server.Register(kRegister) != value) {
        return "the value let go of (" + std::to_string(value) + ") is not the PLC's (" +
               std::to_string(scene.server.Register(kRegister)) + ")";
    }
    return {};
}

// The first fault ends the run (EndRun): a run that went on would wait up to kArrival at each of
// its 400 steps. All the waits together end within kAllWaits.
void BM_SliderDragStepStall(benchmark::State& state)
{
    const WaitBudget waits(kAllWaits);
    Scene scene;
    std::unique_ptr<Slider> slider = MakeSlider(scene.world.root);
    if (slider == nullptr) {
        EndRun(state, "the slider was not made");
        return;
    }
    // The communication connects with its first write.
    scene.plc.tag->SetFromInt32(1);
    if (const std::string late = waits.Wait([&] { return scene.server.Register(kRegister) == 1; }, kArrival);
        !late.empty()) {
        EndRun(state, "the PLC took no first value " + late);
        return;
    }
    double longest = 0;
    int round = 0;
    for (auto _ : state) {
        // Right along the track, then back, so that every step changes the value.
        double stall = 0;
        if (const std::string fault = Drag(scene, *slider, waits, ++round % 2 == 1, stall); !fault.empty()) {
            EndRun(state, "drag " + std::to_string(round) + ": " + fault);
            break;
        }
        state.SetIterationTime(stall);
        longest = std::max(longest, stall);
    }
    state.counters["frames"] = longest / kFrameSeconds;
}
BENCHMARK(BM_SliderDragStepStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
