// The generated Modbus project in the runtime's window against Debian's pymodbus server, started
// on a free loopback port: its start screen shows the server's values, text typed on the keyboard
// reaches the server as typed, and a server that goes away is shown by the message window.

#include "tests/fixtures/ModbusServer.h"
#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"

#include <gtest/gtest.h>

#include <modbus.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::VrnProcess;
using TestSupport::XDisplay;

namespace {

constexpr const char* Python = TestSupport::ModbusServer::Python;

using TestSupport::FreeLoopbackPort;
using TestSupport::ModbusServer;

// Dark pixels (text) in a part of the screen.
int Ink(const ScreenShot& shot, int x1, int y1, int x2, int y2)
{
    int ink = 0;
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) {
            ink += shot.At(x, y).r < 100 ? 1 : 0;
        }
    }
    return ink;
}

// Holding registers 20-23 read through libmodbus; empty when the server does not answer.
std::vector<std::uint16_t> ReadBatchName(int port)
{
    std::vector<std::uint16_t> words(4);
    modbus_t* context = modbus_new_tcp("127.0.0.1", port);
    bool read = false;
    if (context && modbus_connect(context) == 0) {
        modbus_set_slave(context, 1);
        read = modbus_read_registers(context, 20, 4, words.data()) == 4;
        modbus_close(context);
    }
    modbus_free(context);
    return read ? words : std::vector<std::uint16_t>{};
}

} // namespace

TEST(ModbusWindowTest, TheStartScreenShowsTheServersValuesAndALostServerIsShown)
{
    const std::filesystem::path maker =
        std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "make_modbus_project";
    if (!XDisplay::ToolsPresent() || access(Python, X_OK) != 0 || !std::filesystem::exists(maker)) {
        GTEST_SKIP() << "needs Xvfb, import, xdotool, " << Python << " and " << maker;
    }
    TestSupport::TempDir dir;
    const int port = FreeLoopbackPort();
    ModbusServer server;
    // HR 0 = 1234; HR 20-21 = "AB", the batch name.
    ASSERT_TRUE(server.Start(port, {"--hr", "0=1234", "--hr", "20=16706"}));
    const std::filesystem::path project = dir / "modbus";
    const pid_t make = TestSupport::SpawnQuiet({maker.string(), project.string(), "127.0.0.1", std::to_string(port)});
    int status = -1;
    ASSERT_GT(make, 0);
    ASSERT_EQ(waitpid(make, &status, 0), make);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    XDisplay display{800, 480};
    ASSERT_TRUE(display.Started());
    VrnProcess vrn({"-project", project.string()});
    vrn.SetDisplay("x11");
    vrn.SetEnvironment("DISPLAY", display.Name());
    vrn.Start();

    ScreenShot shot;
    // The start screen's title bar, then the batch name field (white, x 280-640, y 365-405) with
    // the server's text in it: no value of the server, no ink.
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            shot = display.Shoot();
            return !shot.Empty() && shot.At(600, 30) == (Rgb{40, 60, 110}) && Ink(shot, 290, 370, 630, 400) > 20;
        },
        std::chrono::seconds(90)))
        << vrn.Stderr();
    EXPECT_EQ(shot.At(630, 372), (Rgb{255, 255, 255})) << "an entry field is white";
    EXPECT_NE(shot.At(470, 98), (Rgb{255, 255, 255})) << "a read-only field is not";

    // Typed on the computer's keyboard into the batch name: the characters reach the server as
    // their UTF-8 bytes, each character once.
    display.Click(460, 385);
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            shot = display.Shoot();
            const Rgb enter = shot.At(646, 375); // the text keyboard's green Enter key
            return enter.g > enter.r + 50;
        },
        std::chrono::seconds(30)))
        << "no keyboard";
    TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xdotool", "type", "--delay", "150", "\xC3\xA4\xE2\x82\xAC\xC3\xBC"});
    TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xdotool", "key", "Return"});
    const std::vector<std::uint16_t> typed = {0xC3A4, 0xE282, 0xACC3, 0xBC00};
    EXPECT_TRUE(TestSupport::WaitFor([&] { return ReadBatchName(port) == typed; }, std::chrono::seconds(30)))
        << ::testing::PrintToString(ReadBatchName(port));

    server.Stop();
    // The message window across the middle of the screen, in the error colour.
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            shot = display.Shoot();
            const Rgb band = shot.At(20, 240);
            return band.r > 200 && band.g < 80 && band.b < 80;
        },
        std::chrono::seconds(30)))
        << "no message window";

    EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(project / "data" / "AppState"); }));
    vrn.Signal(SIGTERM);
    EXPECT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
}
