// The demo's "Camera" screen through the running runtime: "Capture" and "Save as..." put the
// picture into the project's "captures" folder (the screen says so), never beside the program or
// into the device root.

#include "tests/app/VrnProcess.h"
#include "tests/app/XDisplay.h"
#include "tests/media/TestCamera.h"

#include <gtest/gtest.h>

#include <csignal>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::VrnProcess;
using TestSupport::WaitForPixel;
using TestSupport::XDisplay;

namespace DemoCameraCaptureProcess {

// Three processes work together: a scripted camera, a virtual X display and the runtime on a copy
// of the demo project. The test drives the runtime with clicks and judges it by pixel colours and
// by files on disk. Each step waits for the one before: DemoCamera reports that it listens, the
// title bar's colour shows that the runtime draws, the red picture shows that frames arrive, and
// only then are the two buttons touched. A final SIGTERM has to end the runtime with exit code 0.
constexpr Rgb TitleBar{40, 60, 110};
// A point of the title bar clear of its caption and its clock.
constexpr int TitleX = 300, TitleY = 30;
// The demo's camera address names this port.
constexpr int DemoCameraPort = 18554;
constexpr int CameraButtonX = 640, CameraButtonY = 445;
constexpr int PictureX = 200, PictureY = 185;
constexpr int CaptureX = 242, CaptureY = 330;
constexpr int SaveAsX = 335, SaveAsY = 330;
// The key for the letter x, as its column and row: touched once before Enter, it makes the file
// name x.jpg.
constexpr int KeyXX = 248, KeyXY = 322;
constexpr int EnterX = 645, EnterY = 376;
// A point of the text keyboard's Enter key away from its caption, and the key's face.
constexpr int KeyboardMarkX = 690, KeyboardMarkY = 392;
constexpr Rgb EnterKey{60, 160, 80};

// The test camera on the demo's port, sending red frames.
class DemoCamera {
public:
    // Starts the script with its standard output on a pipe and blocks until the first line is
    // complete. The camera counts as listening only when that line is exactly the port, "18554"; a
    // script that ends without printing leaves the line empty.
    explicit DemoCamera(const std::filesystem::path& frame)
    {
        const std::string script = TestSupport::CameraScript();
        const std::string port = std::to_string(DemoCameraPort);
        const std::string frameText = frame.string();
        // posix_spawn takes an array of char* closed by a null pointer. The strings above are
        // named locals so that the pointers from c_str() stay valid through the call.
        std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                                const_cast<char*>("--port"),           const_cast<char*>(port.c_str()),
                                const_cast<char*>("--demo-frames"),    const_cast<char*>(frameText.c_str()),
                                nullptr};
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const int rc = posix_spawn(&m_pid, "/usr/bin/python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's write end has to be closed before the loop reads: while it is open, a
        // script that died without a newline would bring no end of file and the read would block
        // for good.
        close(pipeFds[1]);
        std::string line;
        char c = 0;
        while (rc == 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(pipeFds[0]);
        // After a failed spawn the pid's value is unspecified; -1 keeps the destructor from
        // signalling a process that is not ours.
        if (rc != 0) {
            m_pid = -1;
        }
        m_listening = line == port;
    }
    ~DemoCamera()
    {
        // kill with 0 or -1 would reach a whole group of processes, hence the check. Waiting for
        // the child reaps it and means its port is released before another test wants it.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    // A copy would signal and reap the same pid a second time.
    DemoCamera(const DemoCamera&) = delete;
    DemoCamera& operator=(const DemoCamera&) = delete;
    bool Listening() const { return m_listening; }

private:
    pid_t m_pid = -1;
    bool m_listening = false;
};

TEST(DemoCameraCapture, CaptureAndSaveAsWriteIntoTheProjectsCapturesFolder)
{
    if (!XDisplay::ToolsPresent()) {
        GTEST_SKIP() << "Xvfb, import or xdotool is not installed";
    }
    // Locals are destroyed in reverse order, so the folder, declared first, outlives the runtime,
    // the display and the camera that use files in it or run beside it.
    TestSupport::TempDir dir;
    const std::filesystem::path frame = dir / "red.jpg";
    ASSERT_TRUE(TestSupport::RunAndRead({"convert", "-size", "64x48", "xc:red", frame.string()}));
    DemoCamera camera(frame);
    if (!camera.Listening()) {
        GTEST_SKIP() << "the demo's camera port " << DemoCameraPort << " is taken";
    }
    XDisplay display(800, 480);
    ASSERT_TRUE(display.Started());
    const std::filesystem::path project = dir / "demo";
    std::filesystem::copy(std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project", project,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path device = dir / "device";
    VrnProcess vrn({"-project", project.string()});
    vrn.SetDisplay("x11");
    vrn.SetEnvironment("DISPLAY", display.Name());
    vrn.SetEnvironment("VRN_DEVICE_ROOT", device.string());
    vrn.Start();
    ScreenShot shot;
    ASSERT_TRUE(WaitForPixel(display, TitleX, TitleY, TitleBar, shot)) << vrn.Stderr();
    // The camera's red picture, within what JPEG leaves of it.
    const auto pictureShown = [&] {
        shot = display.Shoot();
        const Rgb c = shot.At(PictureX, PictureY);
        return c.r > 200 && c.g < 60 && c.b < 60;
    };
    // A click may come too early to count, so there are up to three, each with 15 seconds for the
    // picture; none is sent once the picture shows.
    for (int attempt = 0; attempt < 3 && !pictureShown(); ++attempt) {
        display.Click(CameraButtonX, CameraButtonY);
        TestSupport::WaitFor(pictureShown, std::chrono::seconds(15));
    }
    ASSERT_TRUE(pictureShown()) << vrn.Stderr();

    display.Click(CaptureX, CaptureY);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(project / "captures" / "camera.jpg"); }))
        << vrn.Stderr();

    // The name is typed once the keyboard for it shows.
    bool keyboard = false;
    // The button's point (335, 330) lies under the opened keyboard, so a further click goes out
    // only after 45 seconds without one; on an open keyboard it could type a letter into the name.
    for (int attempt = 0; attempt < 3 && !keyboard; ++attempt) {
        display.Click(SaveAsX, SaveAsY);
        keyboard = WaitForPixel(display, KeyboardMarkX, KeyboardMarkY, EnterKey, shot, std::chrono::seconds(45));
    }
    ASSERT_TRUE(keyboard) << "Save as opens no keyboard\n" << vrn.Stderr();
    display.Click(KeyXX, KeyXY);
    display.Click(EnterX, EnterY);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::exists(project / "captures" / "x.jpg"); }))
        << vrn.Stderr();

    // Asked last, since a missing folder says something only after both pictures had their time to
    // be written.
    EXPECT_FALSE(std::filesystem::exists(device / "captures"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(HMI_VRN_PATH).parent_path() / "captures"));
    vrn.Signal(SIGTERM);
    EXPECT_EQ(vrn.Wait(std::chrono::seconds(30)), 0) << vrn.Stderr();
}

} // namespace DemoCameraCaptureProcess
