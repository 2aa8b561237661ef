// End to end against a Modbus TCP server that is not ours: Debian's pymodbus, started by the
// test on a free loopback port. The runtime reads holding registers and coils into tags, an
// operator write and a plain assignment reach the server, and after the server was stopped and
// started again the runtime reconnects and has reported the interruption.

#include "tests/fixtures/ModbusServer.h"
#include "CommTestSupport.h"

#include "tags/DisplayableValue.h"

#include <modbus.h>

#include <fstream>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace CommTest;

namespace {

constexpr const char* Python = TestSupport::ModbusServer::Python;

using TestSupport::FreeLoopbackPort;
using PyModbusServer = TestSupport::ModbusServer;

// Our own look at the server's holding registers, through libmodbus.
int ReadHolding(int port, int address)
{
    modbus_t* context = modbus_new_tcp("127.0.0.1", port);
    std::uint16_t value = 0;
    int result = -1;
    if (context && modbus_connect(context) == 0) {
        // The unit number has to be set before the read, as libmodbus puts it into the request.
        modbus_set_slave(context, 1);
        if (modbus_read_registers(context, address, 1, &value) == 1) {
            result = value;
        }
        modbus_close(context);
    }
    // Reached on failure too, so the context is released on every path; modbus_close above runs
    // only after a successful connect.
    modbus_free(context);
    return result;
}

// Builds the address of one item. In these tests table 4 addresses holding registers and table 0
// coils, so Modbus(4, 10) is holding register 10 and Modbus(0, 3) is coil 3.
ProjectWriter::NumericAddress Modbus(std::int16_t table, std::uint16_t offset)
{
    ProjectWriter::NumericAddress address;
    address.first = table;
    address.second = -1;
    address.fourth = offset;
    return address;
}

class ModbusEndToEndTest : public CommEnvironment {};

TEST_F(ModbusEndToEndTest, ReadsWritesAndSurvivesALostServer)
{
    // Without the interpreter there is no server to talk to, so the test is skipped, not failed.
    // GTEST_SKIP also leaves the test body.
    if (access(Python, X_OK) != 0) {
        GTEST_SKIP() << "no " << Python;
    }
    const int port = FreeLoopbackPort();
    PyModbusServer server;
    // Register 10 gets 16320, which is 0x3FC0, the high word of the float 1.5. Register 11 is not
    // given and is expected to read as 0, the low word.
    ASSERT_TRUE(server.Start(port, {"--hr", "0=1234", "--hr", "10=16320", "--co", "3=1"}));

    ProjectBuilder builder;
    builder.commIni.ModbusTcp(0, "Line PLC", "127.0.0.1", static_cast<unsigned>(port))
        .Set(0, "DefaultPollMs", "50")
        .Set(0, "ResponseTimeoutMs", "500")
        .Set(0, "ReconnectMinMs", "50")
        .Set(0, "ReconnectMaxMs", "200");
    const auto counter = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, Modbus(4, 0)));
    const auto setpoint = builder.Numeric<std::uint16_t>(builder.records->AddSimple(0, Modbus(4, 1)));
    const auto real = builder.Numeric<float>(builder.records->AddSimple(0, Modbus(4, 10)));
    ProjectWriter::TagDefinitionRecord coilFields;
    coilFields.commRecordIndex = builder.records->AddSimple(0, Modbus(0, 3));
    builder.definitions.AddBool(false, coilFields);
    // AddBool appends, so the new tag's id is the count minus one. This must be read before
    // another definition is added.
    const auto coil = builder.definitions.GetCount() - 1;
    ASSERT_TRUE(RunSetup(builder));
    setup->StartCommunications();
    // The setpoint is left out on purpose of the list: it is only written here, and its writes
    // must reach the server without a subscription.
    for (const auto id : {counter, real, coil}) {
        TagSubscriptionManager::Instance().AddUse(Tag(id));
    }
    // AddUse only notes the use; this call passes the collected changes on, so it follows the
    // whole loop.
    TagSubscriptionManager::Instance().UpdateSubscriptions();

    ASSERT_TRUE(WaitFor([&] { return Tag(counter)->AsInt32() == 1234 && Tag(coil)->AsBool(); }, 20000))
        << Tag(counter)->AsInt32() << " " << Tag(coil)->AsBool() << ::testing::PrintToString(messages->Texts());
    EXPECT_TRUE(WaitFor([&] { return Tag(real)->AsFloat() == 1.5f; })) << "0x3FC0 0x0000, high word first " << Tag(real)->AsFloat() << ::testing::PrintToString(messages->Texts());
    auto& entry = project.connectionStatus->GetEntry(0);
    ASSERT_TRUE(WaitFor([&] { return entry.AsBool(); }));

    DisplayableValue operatorEntry(Tag(setpoint), 0, nullptr, 0, 0);
    EXPECT_TRUE(CommunicationDirectory::Instance().AssignAndSyncWrite(operatorEntry, "4321"));
    // Read directly after the call without waiting, because AssignAndSyncWrite returns only when
    // the write has been answered.
    EXPECT_EQ(4321, ReadHolding(port, 1));
    // A plain assignment (a slider, a tag action) reaches the server on the next cycle.
    Tag(setpoint)->SetFromInt32(777);
    // Waits, unlike the check above, because the plain assignment returns before the value has
    // been sent.
    EXPECT_TRUE(WaitFor([&] { return ReadHolding(port, 1) == 777; }));

    server.Stop();
    ASSERT_TRUE(WaitFor([&] { return !entry.AsBool(); }, 20000));
    // The clock starts only after the connection is known to be down, so the limit of two seconds
    // covers the refused write and not the detection of the loss.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CommunicationDirectory::Instance().AssignAndSyncWrite(operatorEntry, "4322"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "fails at once, nothing stuck";
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const auto& text : messages->Texts()) {
                // Compares the start of the text only, because the cause that follows the name
                // depends on how the connection broke.
                if (text.rfind("Communication disturbed: 'Modbus 'Line PLC'", 0) == 0) {
                    return true;
                }
            }
            return false;
        },
        20000))
        << ::testing::PrintToString(messages->Texts());

    // The same port, but register 0 now holds 999 instead of 1234. The counter can show 999 only
    // if the runtime has read from the new server.
    ASSERT_TRUE(server.Start(port, {"--hr", "0=999"}));
    ASSERT_TRUE(WaitFor([&] { return entry.AsBool() && Tag(counter)->AsInt32() == 999; }, 30000));
    EXPECT_TRUE(CommunicationDirectory::Instance().AssignAndSyncWrite(operatorEntry, "4323"));
    EXPECT_EQ(4323, ReadHolding(port, 1));
}

// Figures of this process from /proc: resident kilobytes and threads.
struct ProcessFigures {
    long residentKb = 0;
    long threads = 0;
};

ProcessFigures ReadProcessFigures()
{
    ProcessFigures figures;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // Skips the 6 characters of the label; stol then passes over the blanks and stops
            // before the unit, so "VmRSS:  5120 kB" gives 5120. The thread line works the same way
            // with a label of 8 characters.
            figures.residentKb = std::stol(line.substr(6));
        } else if (line.rfind("Threads:", 0) == 0) {
            figures.threads = std::stol(line.substr(8));
        }
    }
    return figures;
}

// Looks only at texts from index from onwards, so a caller can pass the earlier message count and
// find only what was added since. A start at or beyond the end gives false.
bool HasMessageStartingWith(const std::vector<std::string>& texts, const std::string& start, std::size_t from = 0)
{
    for (std::size_t i = from; i < texts.size(); ++i) {
        if (texts[i].rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST_F(ModbusEndToEndTest, ALostServerIsReportedByNameAndItsReturnIsReachedWithinAPollPeriodAndTheConnectTime)
{
    if (access(Python, X_OK) != 0) {
        GTEST_SKIP() << "no " << Python;
    }
    const int port = FreeLoopbackPort();
    PyModbusServer server;
    ASSERT_TRUE(server.Start(port, {"--hr", "0=1"}));

    // The back-off as shipped: no reconnect settings of its own.
    constexpr int PollMs = 200;
    constexpr int ConnectTimeoutMs = 1000;
    ProjectBuilder builder;
    builder.commIni.ModbusTcp(0, "Line PLC", "127.0.0.1", static_cast<unsigned>(port))
        .Set(0, "DefaultPollMs", std::to_string(PollMs))
        .Set(0, "ResponseTimeoutMs", "500")
        .Set(0, "ConnectTimeoutMs", std::to_string(ConnectTimeoutMs));
    const auto counter = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, Modbus(4, 0)));
    ASSERT_TRUE(RunSetup(builder));
    setup->StartCommunications();
    TagSubscriptionManager::Instance().AddUse(Tag(counter));
    TagSubscriptionManager::Instance().UpdateSubscriptions();
    auto& entry = project.connectionStatus->GetEntry(0);
    ASSERT_TRUE(WaitFor([&] { return entry.AsBool() && Tag(counter)->AsInt32() == 1; }, 20000));

    ProcessFigures before;
    std::chrono::milliseconds slowestReturn{0};
    constexpr int Drops = 20;
    for (int drop = 0; drop < Drops; ++drop) {
        SCOPED_TRACE("drop " + std::to_string(drop));
        // Taken before the server stops. Otherwise the disturbance message of an earlier round
        // would satisfy the search and a missing new one would go unnoticed.
        const std::size_t told = messages->Texts().size();
        server.Stop();
        // Told at the first failed poll, with the communication's name.
        ASSERT_TRUE(WaitFor([&] { return !entry.AsBool(); }, 10000));
        ASSERT_TRUE(WaitFor(
            [&] { return HasMessageStartingWith(messages->Texts(), "Communication disturbed: 'Modbus 'Line PLC'", told); },
            10000))
            << ::testing::PrintToString(messages->Texts());
        // Let a few attempts fail, then bring the server back with a new value.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * PollMs));
        // Each round has its own value, from 100 to 119, so a value left over from the round
        // before cannot pass for a fresh read.
        const int value = 100 + drop;
        ASSERT_TRUE(server.Start(port, {"--hr", "0=" + std::to_string(value)}));
        // Measured from the moment Start has returned, so the server's own start-up time is not
        // counted against the runtime.
        const auto back = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitFor([&] { return entry.AsBool(); }, 20000));
        slowestReturn = std::max(slowestReturn, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - back));
        ASSERT_TRUE(WaitFor([&] { return Tag(counter)->AsInt32() == value; }, 10000)) << "values are live again";
        // The baseline is taken in the second round, with the connection up and the value read.
        // The final figures are taken in the same state, so the two can be compared.
        if (drop == 1) {
            before = ReadProcessFigures(); // after the first rounds made what they keep
        }
    }
    // One poll period plus the connect time-out, and room for a loaded, instrumented build.
    EXPECT_LE(slowestReturn.count(), PollMs + ConnectTimeoutMs + 1000);
    const ProcessFigures after = ReadProcessFigures();
    EXPECT_EQ(after.threads, before.threads) << "no thread is left behind by a drop";
    // The figures are in kilobytes, so this allows 16 MiB of growth over the 18 rounds after the
    // baseline.
    EXPECT_LT(after.residentKb - before.residentKb, 16 * 1024) << "memory stays flat over the drops";
}

TEST_F(ModbusEndToEndTest, AStringLongerThanOneRequestIsReadAndWrittenWholeAndTheLinkStaysUp)
{
    if (access(Python, X_OK) != 0) {
        GTEST_SKIP() << "no " << Python;
    }
    // 300 characters are 150 registers, more than one request carries (125 read, 123 written).
    constexpr int kFirst = 100;
    constexpr int kRegisters = 150;
    std::vector<std::string> values;
    std::string expected;
    for (int i = 0; i < kRegisters; ++i) {
        // Two characters share a register, the first in the high byte. For i = 0 they are 'A' and
        // 'a', 0x4161, so the argument reads "100=16737"; after 26 registers the letters start
        // again.
        const char high = static_cast<char>('A' + i % 26);
        const char low = static_cast<char>('a' + i % 26);
        values.push_back("--hr");
        values.push_back(std::to_string(kFirst + i) + "=" + std::to_string((high << 8) | low));
        // Appended high byte first, the order in which the runtime must take the characters out of
        // the registers.
        expected += high;
        expected += low;
    }
    const int port = FreeLoopbackPort();
    PyModbusServer server;
    ASSERT_TRUE(server.Start(port, values));

    ProjectBuilder builder;
    builder.commIni.ModbusTcp(0, "Line PLC", "127.0.0.1", static_cast<unsigned>(port))
        .Set(0, "DefaultPollMs", "50")
        .Set(0, "ResponseTimeoutMs", "500");
    ProjectWriter::StringDefinition text;
    text.layoutSelector = 3; // fixed length
    // Two characters per register make 300, so the tag covers exactly the registers filled above.
    text.maxLength = 2 * kRegisters;
    ProjectWriter::TagDefinitionRecord fields;
    fields.commRecordIndex = builder.records->AddSimple(0, Modbus(4, kFirst));
    builder.definitions.AddString(text, fields);
    const auto longText = builder.definitions.GetCount() - 1;
    ASSERT_TRUE(RunSetup(builder));
    setup->StartCommunications();
    TagSubscriptionManager::Instance().AddUse(Tag(longText));
    TagSubscriptionManager::Instance().UpdateSubscriptions();

    ASSERT_TRUE(WaitFor([&] { return Tag(longText)->ToString() == expected; }, 20000))
        << Tag(longText)->ToString() << ::testing::PrintToString(messages->Texts());
    auto& entry = project.connectionStatus->GetEntry(0);
    EXPECT_TRUE(entry.AsBool()) << "the connection stays up";

    // One repeated letter that does not occur in the old text as a pair, so a register that was
    // missed in writing is easy to tell: 'z' twice is 0x7A7A.
    const std::string written(2 * kRegisters, 'z');
    DisplayableValue operatorEntry(Tag(longText), 0, nullptr, 0, 0);
    EXPECT_TRUE(CommunicationDirectory::Instance().AssignAndSyncWrite(operatorEntry, written));
    EXPECT_EQ(ReadHolding(port, kFirst), ('z' << 8) | 'z');
    // Register 249. With 123 registers in the first request, the remaining 27 travel in a second
    // one, and this is its last.
    EXPECT_EQ(ReadHolding(port, kFirst + kRegisters - 1), ('z' << 8) | 'z') << "the last register of the last request";
    EXPECT_TRUE(entry.AsBool());
    // Goes through all messages since the start, so a short break that had already healed by the
    // check of entry is still found.
    for (const std::string& message : messages->Texts()) {
        EXPECT_EQ(message.rfind("Communication disturbed", 0), std::string::npos) << message;
    }
}

} // namespace
