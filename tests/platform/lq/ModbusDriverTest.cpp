// The Modbus TCP driver against a libmodbus server on the loopback interface.

#include "FakeSchedule.h"
#include "LqTestSupport.h"
#include "ModbusTestServer.h"

#include "platform/lq/Command.h"
#include "platform/lq/SpecialTag.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <chrono>
#include <thread>
#include <vector>

using namespace LqTest;

namespace {

// The properties of a Modbus TCP communication to a device on the loopback interface.
lq::Utility::CommunicationProperties ModbusProperties(int index, const char* name, int port)
{
    lq::Utility::CommunicationProperties bag;
    bag.SetValue<std::string>("Driver", "modbus-tcp");
    bag.SetValue<std::string>("CommIndex", std::to_string(index));
    bag.SetValue<std::string>("Name", name);
    bag.SetValue<std::string>("Host", "127.0.0.1");
    bag.SetValue<std::string>("Port", std::to_string(port));
    return bag;
}

// A Modbus TCP device on a loopback port that answers register reads (register n holds n + 100)
// in one of the ways a real one may: at once, in pieces, never, with a length it cannot have, or
// by closing the connection.
class OddDevice {
public:
    enum class Way { Whole, InPieces, Silent, TooLong, Closes };

    explicit OddDevice(Way way) : m_way(way)
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), size);
        listen(m_listen, 4);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~OddDevice()
    {
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    void Serve()
    {
        while (!m_stop) {
            const int client = accept(m_listen, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            std::uint8_t request[12];
            while (!m_stop && recv(client, request, sizeof(request), MSG_WAITALL) == sizeof(request)) {
                if (!Answer(client, request)) {
                    break;
                }
            }
            close(client);
        }
    }

    bool Answer(int client, const std::uint8_t* request)
    {
        const int first = request[8] << 8 | request[9];
        const int count = request[10] << 8 | request[11];
        std::vector<std::uint8_t> answer{request[0], request[1], 0, 0, 0, static_cast<std::uint8_t>(3 + 2 * count),
                                         request[6], request[7], static_cast<std::uint8_t>(2 * count)};
        for (int i = 0; i < count; ++i) {
            const int value = first + i + 100;
            answer.push_back(static_cast<std::uint8_t>(value >> 8));
            answer.push_back(static_cast<std::uint8_t>(value & 0xFF));
        }
        switch (m_way) {
        case Way::Silent:
            return true;
        case Way::Closes:
            return false;
        case Way::TooLong:
            answer[4] = 0x01; // 300 bytes follow, more than any answer carries
            answer[5] = 0x2C;
            break;
        case Way::InPieces:
            // The header split, the values after a pause: each piece in its own packet.
            for (const auto& [from, to] : {std::pair<size_t, size_t>{0, 3}, {3, 8}, {8, answer.size()}}) {
                send(client, answer.data() + from, to - from, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            return true;
        case Way::Whole:
            break;
        }
        send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        return true;
    }

    Way m_way;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};


class ModbusDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lq::Utility::CommunicationProperties bag = ModbusProperties(0, "Line PLC", m_server.Port());
        bag.SetValue<std::string>("ResponseTimeoutMs", "500");
        auto& manager = lq::Manager::Instance();
        manager.SetScheduleWait(m_schedule.Wait());
        manager.RegisterErrorObserver(m_errors);
        ASSERT_EQ(0u, manager.CreateCommunication(bag));
        m_proxy = manager.GetCommunication(0);
    }
    void TearDown() override { lq::Manager::Destroy(); }

    bool SwitchOnAndConnect()
    {
        lq::Core::Command::SwitchState on(true, 0);
        if (!m_proxy.Execute(on)) {
            return false;
        }
        return WaitUntil([&] {
            lq::Core::Command::OkCheck check;
            m_proxy.Execute(check);
            return check.result != 0;
        });
    }

    ModbusTestServer m_server;
    FakeSchedule m_schedule;
    std::shared_ptr<ErrorRecorder> m_errors = std::make_shared<ErrorRecorder>();
    lq::CommunicationProxy m_proxy;
};

TEST_F(ModbusDriverTest, PollsWritesAndIsolatesAnIllegalAddress)
{
    DataModel::Data<std::int16_t> word;
    DataModel::Data<float> real;
    DataModel::Data<bool> coil;
    DataModel::Data<std::uint16_t> missing;
    Leaf wordTag(&word, ModbusBag(4, 0));
    Leaf realTag(&real, ModbusBag(4, 2));
    Leaf coilTag(&coil, ModbusBag(0, 5));
    Leaf missingTag(&missing, ModbusBag(4, 205));
    for (Leaf* tag : {&wordTag, &realTag, &coilTag, &missingTag}) {
        ASSERT_TRUE(m_proxy.RegisterTag(*tag));
    }
    m_server.SetRegister(0, 0xFFFE);
    m_server.SetRegister(2, 0x3FC0); // 1.5f, high word first
    m_server.SetCoil(5, true);
    ASSERT_TRUE(SwitchOnAndConnect());
    ChangeProbe probe;
    real.AddObserver(DataModel::ObserverWord::Borrowed(&probe));
    ASSERT_TRUE(m_proxy.Subscribe({&word, &real, &coil, &missing}, {}, {}));
    ASSERT_TRUE(probe.WaitFor(1));
    EXPECT_FLOAT_EQ(1.5f, real.Get());
    EXPECT_EQ(-2, word.Get());
    EXPECT_TRUE(coil.Get());
    ASSERT_TRUE(WaitUntil([&] { return !m_errors->Texts().empty(); }));
    EXPECT_EQ("Modbus 'Line PLC': illegal data address HR 205", m_errors->Texts()[0]);
    // Once the I/O thread waits for the next period, no poll can come between the store and
    // the write below (the tick stands still) and put the device's old value back.
    ASSERT_TRUE(m_schedule.AwaitWaiting());

    word.Store(1234);
    coil.Store(false);
    EXPECT_TRUE(m_proxy.PriorityWriteSync({&word, &coil}));
    EXPECT_EQ(1234, m_server.Register(0));
    EXPECT_FALSE(m_server.Coil(5));
    EXPECT_FALSE(m_proxy.PriorityReadSync({&missing}));
    real.RemoveObserver(&probe);
    // A stored value is a local change the communication may still be writing: it ends before
    // the data objects of this test do.
    lq::Manager::Destroy();
}

// The values of one response are stored together, yet each as if alone: a held data object
// keeps the operator's value while its neighbours take theirs, and a script frame keeps the
// whole response for its end.
TEST_F(ModbusDriverTest, AResponseIsStoredValueByValueUnderHoldsAndScriptFrames)
{
    DataModel::Data<std::int16_t> first, held, last;
    Leaf firstTag(&first, ModbusBag(4, 10));
    Leaf heldTag(&held, ModbusBag(4, 11));
    Leaf lastTag(&last, ModbusBag(4, 12));
    for (Leaf* tag : {&firstTag, &heldTag, &lastTag}) {
        ASSERT_TRUE(m_proxy.RegisterTag(*tag));
    }
    const auto setRegisters = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        m_server.SetRegister(10, a);
        m_server.SetRegister(11, b);
        m_server.SetRegister(12, c);
    };
    setRegisters(1, 2, 3);
    ASSERT_TRUE(SwitchOnAndConnect());
    ASSERT_TRUE(m_proxy.Subscribe({&first, &held, &last}, {}, {}));
    ASSERT_TRUE(WaitUntil([&] { return first.Get() == 1 && held.Get() == 2 && last.Get() == 3; }));
    ASSERT_TRUE(m_schedule.AwaitWaiting());

    lq::Core::Command::TagHold hold(&held, 1);
    ASSERT_TRUE(m_proxy.Execute(hold));
    held.Store(20); // the operator's input
    setRegisters(4, 5, 6);
    ASSERT_TRUE(m_schedule.StepUntil([&] { return first.Get() == 4 && last.Get() == 6; }));
    EXPECT_EQ(20, held.Get()) << "the held value is not overwritten by its response";
    lq::Core::Command::TagHold release(&held, 0);
    ASSERT_TRUE(m_proxy.Execute(release));
    ASSERT_TRUE(m_schedule.StepUntil([&] { return held.Get() == 5; }));

    lq::Core::Command::ScriptEnter enter;
    lq::Core::Command::ScriptLeave leave;
    ASSERT_TRUE(m_schedule.AwaitWaiting());
    ASSERT_TRUE(m_proxy.Execute(enter));
    setRegisters(7, 8, 9);
    const int requests = m_server.Requests();
    ASSERT_TRUE(m_schedule.StepUntil([&] { return m_server.Requests() > requests; }));
    ASSERT_TRUE(m_schedule.AwaitWaiting()); // the response was handled
    EXPECT_EQ(4, first.Get());
    EXPECT_EQ(5, held.Get());
    EXPECT_EQ(6, last.Get());
    ASSERT_TRUE(m_proxy.Execute(leave));
    EXPECT_EQ(7, first.Get());
    EXPECT_EQ(8, held.Get());
    EXPECT_EQ(9, last.Get());
    lq::Manager::Destroy();
}

// Every layout of a value in one register reads as it decodes, the 16-bit ones through their
// word store and the others through the general one, in a poll and kept for a script frame's end.
TEST_F(ModbusDriverTest, EveryOneRegisterLayoutReadsAsItDecodesAlsoKeptForAScriptFrame)
{
    DataModel::Data<std::uint16_t> plain, swapped;
    DataModel::Data<std::int16_t> negative, swappedSigned, wordsSwapped;
    DataModel::Data<bool> flag;
    DataModel::Data<std::uint8_t> low;
    struct Case {
        const char* what;
        DataModel::DataAbs* data;
        int bit;
        int format;
        std::uint16_t before, after; // the register
        lq::detail::Value read, readAfter;
    };
    const Case cases[] = {
        {"uint16", &plain, -1, 0, 0xFFFE, 0x0102, std::uint16_t{0xFFFE}, std::uint16_t{0x0102}},
        {"int16", &negative, -1, 0, 0xFFFE, 0x7FFF, std::int16_t{-2}, std::int16_t{0x7FFF}},
        {"uint16, bytes swapped", &swapped, -1, 2, 0x1234, 0xABCD, std::uint16_t{0x3412}, std::uint16_t{0xCDAB}},
        {"int16, bytes swapped", &swappedSigned, -1, 2, 0x00FF, 0x0100, std::int16_t{-256}, std::int16_t{1}},
        {"int16, words swapped: one word", &wordsSwapped, -1, 1, 0x8001, 0x0001, std::int16_t{-32767},
         std::int16_t{1}},
        {"bool at bit 3", &flag, 3, 0, 0x0008, 0xFFF7, true, false},
        {"uint8 in the low byte", &low, -1, 0, 0x12AB, 0xAB12, std::uint8_t{0xAB}, std::uint8_t{0x12}},
    };
    std::vector<std::unique_ptr<Leaf>> tags;
    lq::Core::DataList list;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int offset = 40 + static_cast<int>(i);
        m_server.SetRegister(offset, cases[i].before);
        tags.push_back(std::make_unique<Leaf>(cases[i].data, ModbusBag(4, offset, cases[i].bit, cases[i].format)));
        ASSERT_TRUE(m_proxy.RegisterTag(*tags.back())) << cases[i].what;
        list.push_back(cases[i].data);
    }
    const auto allRead = [&](bool after) {
        return std::all_of(std::begin(cases), std::end(cases), [&](const Case& c) {
            return lq::detail::ReadValue(*c.data) == (after ? c.readAfter : c.read);
        });
    };
    const auto expectRead = [&](bool after, const char* when) {
        for (const Case& c : cases) {
            EXPECT_TRUE(lq::detail::ReadValue(*c.data) == (after ? c.readAfter : c.read)) << c.what << when;
        }
    };
    ASSERT_TRUE(SwitchOnAndConnect());
    ASSERT_TRUE(m_proxy.Subscribe(list, {}, {}));
    WaitUntil([&] { return allRead(false); });
    expectRead(false, "");
    if (HasFailure()) {
        return;
    }

    ASSERT_TRUE(m_schedule.AwaitWaiting());
    lq::Core::Command::ScriptEnter enter;
    ASSERT_TRUE(m_proxy.Execute(enter));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        m_server.SetRegister(40 + static_cast<int>(i), cases[i].after);
    }
    const int requests = m_server.Requests();
    ASSERT_TRUE(m_schedule.StepUntil([&] { return m_server.Requests() > requests; }));
    ASSERT_TRUE(m_schedule.AwaitWaiting()); // the response was handled
    expectRead(false, ", stored before the frame's end");
    lq::Core::Command::ScriptLeave leave;
    ASSERT_TRUE(m_proxy.Execute(leave));
    expectRead(true, " after the frame");
    lq::Manager::Destroy();
}

// A poll of several requests sends the next one before it stores the values of the one before:
// every value arrives, in either table, each request is sent once per poll, and a refusal of a
// request sent ahead is narrowed down as any other.
TEST_F(ModbusDriverTest, APollOfSeveralRequestsStoresEveryValueAndSendsEachRequestOnce)
{
    lq::Utility::CommunicationProperties bag = ModbusProperties(1, "Short requests", m_server.Port());
    bag.SetValue<std::string>("MaxReadRegisters", "2");
    auto& manager = lq::Manager::Instance();
    ASSERT_EQ(1u, manager.CreateCommunication(bag));
    lq::CommunicationProxy proxy = manager.GetCommunication(1);

    // Requests: IR 30..31, IR 32..33, HR 20..21, HR 22..23 and HR 205 (refused), in that order.
    DataModel::Data<std::int32_t> input1, input2;
    DataModel::Data<std::uint16_t> a, b, c;
    DataModel::Data<std::int16_t> d;
    DataModel::Data<std::uint16_t> missing;
    Leaf input1Tag(&input1, ModbusBag(3, 30));
    Leaf input2Tag(&input2, ModbusBag(3, 32));
    Leaf aTag(&a, ModbusBag(4, 20));
    Leaf bTag(&b, ModbusBag(4, 21));
    Leaf cTag(&c, ModbusBag(4, 22));
    Leaf dTag(&d, ModbusBag(4, 23));
    Leaf missingTag(&missing, ModbusBag(4, 205));
    for (Leaf* tag : {&input1Tag, &input2Tag, &aTag, &bTag, &cTag, &dTag, &missingTag}) {
        ASSERT_TRUE(proxy.RegisterTag(*tag));
    }
    const auto setAll = [&](std::uint16_t base) {
        m_server.SetInputRegister(30, 0);
        m_server.SetInputRegister(31, base);
        m_server.SetInputRegister(32, 0xFFFF);
        m_server.SetInputRegister(33, static_cast<std::uint16_t>(-base));
        for (int i = 0; i < 4; ++i) {
            m_server.SetRegister(20 + i, static_cast<std::uint16_t>(base + i));
        }
    };
    const auto allAre = [&](std::uint16_t base) {
        return input1.Get() == base && input2.Get() == -base && a.Get() == base && b.Get() == base + 1 &&
            c.Get() == base + 2 && d.Get() == base + 3;
    };
    setAll(100);
    lq::Core::Command::SwitchState on(true, 0);
    ASSERT_TRUE(proxy.Execute(on));
    ASSERT_TRUE(proxy.Subscribe({&input1, &input2, &a, &b, &c, &d, &missing}, {}, {}));
    ASSERT_TRUE(WaitUntil([&] { return allAre(100); }));
    ASSERT_TRUE(WaitUntil([&] { return !m_errors->Texts().empty(); }));
    EXPECT_EQ("Modbus 'Short requests': illegal data address HR 205", m_errors->Texts()[0]);
    EXPECT_EQ(0, missing.Get());

    // The refused data object is no longer read: one poll is four requests.
    ASSERT_TRUE(m_schedule.AwaitWaiting());
    setAll(200);
    const int requests = m_server.Requests();
    ASSERT_TRUE(m_schedule.StepToNextDue());
    ASSERT_TRUE(m_schedule.AwaitWaiting());
    EXPECT_TRUE(allAre(200));
    EXPECT_EQ(4, m_server.Requests() - requests);
    lq::Manager::Destroy();
}

// How the answer arrives is the device's and the network's choice: pieces make one answer, and an
// answer that never comes, cannot be one or ends in a closed connection is the error it is.
TEST(ModbusAnswerTest, PiecesMakeOneAnswerAndBrokenAnswersAreTheirErrors)
{
    struct Case {
        OddDevice::Way way;
        const char* error; // empty: the value arrives
    };
    const Case cases[] = {
        {OddDevice::Way::Whole, ""},
        {OddDevice::Way::InPieces, ""},
        {OddDevice::Way::Silent, "timeout reading HR 1..2"},
        {OddDevice::Way::TooLong, "Invalid data reading HR 1..2"},
        {OddDevice::Way::Closes, "Connection reset by peer reading HR 1..2"},
    };
    for (const Case& c : cases) {
        OddDevice device(c.way);
        FakeSchedule schedule;
        auto errors = std::make_shared<ErrorRecorder>();
        lq::Utility::CommunicationProperties bag = ModbusProperties(0, "Odd", device.Port());
        bag.SetValue<std::string>("ResponseTimeoutMs", "200");
        bag.SetValue<std::string>("ByteTimeoutMs", "200");
        bag.SetValue<std::string>("Retries", "0");
        auto& manager = lq::Manager::Instance();
        manager.SetScheduleWait(schedule.Wait());
        manager.RegisterErrorObserver(errors);
        ASSERT_EQ(0u, manager.CreateCommunication(bag));
        lq::CommunicationProxy proxy = manager.GetCommunication(0);
        DataModel::Data<std::uint16_t> first;
        DataModel::Data<std::uint16_t> second;
        Leaf firstTag(&first, ModbusBag(4, 1));
        Leaf secondTag(&second, ModbusBag(4, 2));
        ASSERT_TRUE(proxy.RegisterTag(firstTag));
        ASSERT_TRUE(proxy.RegisterTag(secondTag));
        lq::Core::Command::SwitchState on(true, 0);
        ASSERT_TRUE(proxy.Execute(on));
        ASSERT_TRUE(proxy.Subscribe({&first, &second}, {}, {}));
        if (*c.error == '\0') {
            EXPECT_TRUE(WaitUntil([&] { return first.Get() == 101 && second.Get() == 102; }))
                << static_cast<int>(c.way);
            EXPECT_TRUE(errors->Texts().empty()) << errors->Texts().front();
        } else {
            EXPECT_TRUE(WaitUntil([&] {
                for (const std::string& text : errors->Texts()) {
                    if (text.find(c.error) != std::string::npos) {
                        return true;
                    }
                }
                return false;
            })) << static_cast<int>(c.way) << ": " << (errors->Texts().empty() ? "" : errors->Texts().front());
            EXPECT_EQ(0, first.Get());
        }
        lq::Manager::Destroy();
    }
}

TEST_F(ModbusDriverTest, ALostServerIsReconnectedAndReported)
{
    DataModel::Data<bool> state;
    lq::Core::Tag::Special::ConnectionStateTag stateTag(&state);
    ASSERT_TRUE(m_proxy.RegisterTag(stateTag));
    DataModel::Data<std::int16_t> word;
    Leaf wordTag(&word, ModbusBag(4, 1));
    ASSERT_TRUE(m_proxy.RegisterTag(wordTag));
    ASSERT_TRUE(SwitchOnAndConnect());
    ASSERT_TRUE(m_proxy.Subscribe({&word}, {}, {}));
    // The state tag follows just after the connection counts as made.
    EXPECT_TRUE(WaitUntil([&] { return state.Get(); }));

    m_server.Stop();
    ASSERT_TRUE(m_schedule.StepUntil([&] { return !state.Get(); })) << "the next poll finds the link gone";
    EXPECT_FALSE(m_proxy.PriorityWriteSync({&word})) << "fails at once while disconnected";
    ASSERT_TRUE(m_schedule.StepUntil([&] {
        for (const auto& text : m_errors->Texts()) {
            if (text.find("connect failed") != std::string::npos) {
                return true;
            }
        }
        return false;
    }));
    ASSERT_TRUE(m_server.Start());
    m_server.SetRegister(1, 77);
    ASSERT_TRUE(m_schedule.StepUntil([&] { return state.Get() && word.Get() == 77; }));
    word.Store(78);
    EXPECT_TRUE(m_proxy.PriorityWriteSync({&word}));
    EXPECT_EQ(78, m_server.Register(1));
    // A stored value is a local change the communication may still be writing: it ends before
    // the data objects of this test do.
    lq::Manager::Destroy();
}

} // namespace
