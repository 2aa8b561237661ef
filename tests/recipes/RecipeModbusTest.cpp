// A recipe against a Modbus TCP server that is not ours (Debian's pymodbus, started on a free
// loopback port as the communication suite starts it): a load puts the entry into the server's
// registers, values changed there and saved land in the table, and with the server gone a load
// fails without making anything current.

#include "tests/fixtures/ModbusServer.h"
#include "tests/communication/CommTestSupport.h"

#include "platform/os/DeviceConfig.h"
#include "recipes/Recipe.h"
#include "recipes/RecipeManager.h"
#include "tags/TagRegistry.h"
#include "tools/projectwriter/RecipeFiles.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Sends one recipe through the whole path from table file to server registers and back. The test
// starts the server, sets up a project with two tags on its registers, waits for the connection,
// writes the recipe files and only then builds the manager that loads and saves. Holding reads and
// writes the registers over a connection of its own, so the checks do not rest on the runtime's
// view of the tags.
extern char** environ;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

using RecipeModbusServer = TestSupport::ModbusServer;

// Our own look at (and hand on) the server's holding registers, through libmodbus.
int Holding(int port, int address, int write = -1)
{
    modbus_t* context = modbus_new_tcp("127.0.0.1", port);
    std::uint16_t value = 0;
    // Stays -1 when any step fails. A register holds 0 to 65535, so a failure cannot pass for a
    // value.
    int result = -1;
    if (context && modbus_connect(context) == 0) {
        modbus_set_slave(context, 1);
        // A negative write, the default, means read. Otherwise the value is written and returned,
        // so a caller compares the result with what it sent.
        if (write >= 0) {
            result = modbus_write_register(context, address, static_cast<std::uint16_t>(write)) == 1 ? write : -1;
        } else if (modbus_read_registers(context, address, 1, &value) == 1) {
            result = value;
        }
        modbus_close(context);
    }
    // Also reached with a null context, which libmodbus ignores.
    modbus_free(context);
    return result;
}

// Offsets count from zero, as Holding's addresses do: offset 0 here is the register read there at
// address 0.
ProjectWriter::NumericAddress HoldingRegister(std::uint16_t offset)
{
    ProjectWriter::NumericAddress address;
    address.first = 4;
    address.second = -1;
    address.fourth = offset;
    return address;
}

class RecipeModbusTest : public CommTest::CommEnvironment {
public:
    // Paths are the machine's own.
    RecipeModbusTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    // The device root lives in a process-wide instance, so it is taken away again or it would
    // reach the tests that follow.
    ~RecipeModbusTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }
};

TEST_F(RecipeModbusTest, EntriesGoToTheServerAndComeBack)
{
    if (access(kPython, X_OK) != 0) {
        GTEST_SKIP() << "no " << kPython;
    }
    const int port = TestSupport::FreeLoopbackPort();
    RecipeModbusServer server;
    // The registers start with values other than 111 and 222, so finding those later proves that
    // the load wrote them.
    ASSERT_TRUE(server.Start(port, {"--hr", "0=1", "--hr", "1=2"}));
    CommTest::ProjectBuilder builder;
    builder.commIni.ModbusTcp(0, "Recipe PLC", "127.0.0.1", static_cast<unsigned>(port))
        .Set(0, "DefaultPollMs", "50")
        .Set(0, "ResponseTimeoutMs", "500")
        .Set(0, "ReconnectMinMs", "50")
        .Set(0, "ReconnectMaxMs", "200");
    const auto speed = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, HoldingRegister(0)));
    const auto setpoint = builder.Numeric<std::uint16_t>(builder.records->AddSimple(0, HoldingRegister(1)));
    ASSERT_TRUE(RunSetup(builder));
    setup->StartCommunications();
    auto& connected = project.connectionStatus->GetEntry(0);
    // A load needs the connection; without it, it fails as at the end of this test.
    ASSERT_TRUE(CommTest::WaitFor([&] { return connected.AsBool(); }, 20000)) << ::testing::PrintToString(messages->Texts());

    // The recipe "Line" over both registers, entry 2 = (111, 222).
    ProjectWriter::RecipeReference ref;
    ref.name = "Line";
    ref.entryCount = 4;
    const auto element = [](const char* name, std::uint32_t tag, std::uint8_t key) {
        ProjectWriter::RecipeElement e;
        e.name = name;
        e.tagId = static_cast<std::int32_t>(tag);
        e.width = 6;
        // The key identifies an element apart from its name, so each needs its own.
        e.key[0] = key;
        return e;
    };
    ref.elements = {element("Speed", speed, 1), element("Setpoint", setpoint, 2)};
    const auto reference = ProjectWriter::BuildRecipeReference(ref);
    std::filesystem::create_directories(dir / "appl");
    std::filesystem::create_directories(dir / "data");
    const auto write = [](const std::filesystem::path& path, const std::vector<std::uint8_t>& content) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                    static_cast<std::streamsize>(content.size()));
    };
    write(dir / "appl" / "Line.ref", reference);
    // The stored copy equals the delivered reference, so the start-up check finds nothing to
    // convert.
    write(dir / "data" / "Line.act", reference);
    write(dir / "data" / "Line.tab",
          ProjectWriter::BuildRecipeTable(ref, {{false, "A", {"1", "1"}}, {false, "B", {"2", "2"}}, {false, "C", {"111", "222"}}}));
    Recipes::RecipeEnvironment env;
    env.projectDirectory = [this] { return dir.Path().string() + "/"; };
    // Text id 1 gives the recipe name and any other id the folder, which matches the two ids set
    // in the record below.
    env.names = [](std::uint32_t id) { return std::string(id == 1 ? "Line" : "data"); };
    auto manager = std::make_shared<Recipes::RecipeManager>(env);
    ProjectWriter::RecipeSection section;
    ProjectWriter::RecipeDefinitionRecord record;
    record.nameTextId = 1;
    record.folderTextId = 2;
    section.Add(record);
    const auto records = section.Bytes(0);
    manager->ParseDefinitions(records.data(), records.size(), 1);
    // Comes after the parsing, as it works on the definitions read there, and needs the files in
    // place.
    manager->CheckReference();

    ASSERT_TRUE(manager->LoadEntry(0, 2)) << ::testing::PrintToString(messages->Texts());
    // Read without waiting: the load may return only once the values are in the server.
    EXPECT_EQ(Holding(port, 0), 111);
    EXPECT_EQ(Holding(port, 1), 222);
    EXPECT_EQ(manager->GetCurrentEntry(0), 2);

    // Changed behind the runtime's back, so its tag may still hold 111. The save must fetch the
    // register itself to store 333.
    ASSERT_EQ(Holding(port, 0, 333), 333);
    ASSERT_TRUE(manager->SaveEntry(0, 2));
    const std::u16string saved = [&] {
        std::u16string text;
        Recipes::RecipeTable::LoadFile((dir / "data" / "Line.tab").string(), text);
        return text;
    }();
    // The name is filled to 16 characters and each number is set right in 6.
    EXPECT_NE(saved.find(u"C               \t   333\t   222\t"), std::u16string::npos) << "the server's value, read fresh";

    server.Stop();
    // Losing the server may bring messages of its own, so the text is looked for among all new
    // ones and not just in the last.
    const std::size_t before = messages->Texts().size();
    EXPECT_FALSE(manager->LoadEntry(0, 0));
    const auto texts = messages->Texts();
    EXPECT_NE(std::find(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end(), "'Load' recipe function failed"), texts.end());
    EXPECT_EQ(manager->GetCurrentEntry(0), 2) << "nothing became current";
}

} // namespace
