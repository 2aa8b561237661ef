/*
 * Drives a private X server and the command-line tools that photograph it and click on it. An
 * XDisplay owns one Xvfb child from construction to destruction and keeps the display name it
 * learnt from that child; shots and clicks pass this name to short-lived helper programs started
 * without a shell. A shot travels as a PPM picture over a pipe, is parsed into a ScreenShot and is
 * then read by coordinates. A tool that fails shows as an empty result, so callers look at
 * Started() and Empty() first.
 */
#include "tests/app/XDisplay.h"

#include "tests/app/VrnProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace TestSupport {

namespace {

bool Executable(const char* path) { return ::access(path, X_OK) == 0; }

// Answers the child's pid, or -1 when the fork failed. A negative stdoutFd sends the output to
// /dev/null. When the program cannot be executed the child leaves with 127 through _exit, which
// runs none of the exit handlers and flushes none of the buffers inherited from the parent.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(stdoutFd >= 0 ? stdoutFd : null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        // execvp finds the end of the argument list by this null pointer.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Reads a binary PPM (P6, maximum 255).
ScreenShot ParsePpm(const std::string& data)
{
    std::istringstream in(data);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one separator byte follows the maximum. Skipping white space in general would also
    // swallow first pixels whose values happen to be 10 or 32.
    in.get();
    if (magic != "P6" || width <= 0 || height <= 0 || maximum != 255) {
        return {};
    }
    // Three bytes per pixel: 800 x 600 needs 1440000. Widening before the multiplication keeps the
    // product out of int arithmetic.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    if (data.size() < start + size) {
        return {};
    }
    return ScreenShot(width, height, std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(start),
                                                          data.begin() + static_cast<std::ptrdiff_t>(start + size)));
}

} // namespace

Rgb ScreenShot::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {};
    }
    // Rows lie one after the other: in a picture 800 wide, (2, 1) starts at byte (800 + 2) * 3 =
    // 2406.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 3;
    return {m_rgb[i], m_rgb[i + 1], m_rgb[i + 2]};
}

// Pixels outside the picture read as black and therefore count as dark, so the box must lie inside
// a shot that is not empty. An empty box gives false.
bool ScreenShot::HasDarkPixel(int left, int top, int right, int bottom, int below) const
{
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Rgb c = At(x, y);
            if (c.r < below && c.g < below && c.b < below) {
                return true;
            }
        }
    }
    return false;
}

// The length depends on the box alone (2 x 2 gives 12 bytes), because parts outside the picture
// are filled with black; boxes of two shots can thus be compared as strings.
std::string ScreenShot::Pixels(int left, int top, int right, int bottom) const
{
    std::string pixels;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Rgb p = At(x, y);
            pixels += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
        }
    }
    return pixels;
}

std::optional<std::string> RunAndRead(const std::vector<std::string>& argv)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        return std::nullopt;
    }
    // The parent's write end is closed straight after the spawn; while it stayed open, the loop
    // below would never see the end of the output.
    const pid_t pid = Spawn(argv, fds[1]);
    ::close(fds[1]);
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    // The output is drained before this wait, since a child blocked on a full pipe would never
    // end. The pid is tested first because waitpid(-1) would collect some other child, such as the
    // Xvfb of an XDisplay.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

bool XDisplay::ToolsPresent()
{
    return Executable("/usr/bin/Xvfb") && Executable("/usr/bin/import") && Executable("/usr/bin/xdotool");
}

// Each early return leaves the name empty, which is what Started() reports.
XDisplay::XDisplay(int width, int height)
{
    if (!ToolsPresent()) {
        return;
    }
    // Xvfb picks a free display number itself and writes it to the descriptor it is given.
    int fds[2];
    if (::pipe(fds) != 0) {
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_pid = ::fork();
    if (m_pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close(fds[0]);
        // Descriptors made by pipe() stay open across exec, so Xvfb can be told the plain number
        // of the write end.
        const std::string fd = std::to_string(fds[1]);
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c = 0;
    // Blocks until Xvfb has written its number and a newline ("99\n" becomes ":99"), or until the
    // pipe closes because Xvfb ended or the fork failed.
    while (::read(fds[0], &c, 1) == 1 && c != '\n') {
        number.push_back(c);
    }
    ::close(fds[0]);
    if (!number.empty()) {
        m_name = ":" + number;
    }
}

XDisplay::~XDisplay()
{
    // The guard matters: kill with -1 would signal every process this user may signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

ScreenShot XDisplay::Shoot() const
{
    // Depth 8 yields the maximum of 255 that ParsePpm insists on, and "ppm:-" writes the picture
    // to standard output.
    const auto data = RunAndRead({"import", "-display", m_name, "-window", "root", "-depth", "8", "ppm:-"});
    return data ? ParsePpm(*data) : ScreenShot();
}

void XDisplay::Click(int x, int y) const
{
    // env sets DISPLAY for xdotool alone, leaving the environment of the test process as it is.
    RunAndRead({"env", "DISPLAY=" + m_name, "xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void XDisplay::DoubleClick(int x, int y) const
{
    // Taps as a finger gives them: each held for 80 ms, the second pressed 200 ms after the
    // first, timed by one xdotool (a second one might start late on a busy machine). A press and
    // its release sent back to back may reach the runtime in one pass.
    RunAndRead({"env", "DISPLAY=" + m_name, "xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown",
                "1", "sleep", "0.08", "mouseup", "1", "sleep", "0.12", "mousedown", "1", "sleep", "0.08", "mouseup", "1"});
}

// The Empty() test is needed because a failed shot reads as black everywhere and would otherwise
// satisfy a wait for black.
bool WaitForPixel(const XDisplay& display, int x, int y, Rgb colour, ScreenShot& last, std::chrono::milliseconds timeout)
{
    return WaitFor(
        [&] {
            last = display.Shoot();
            return !last.Empty() && last.At(x, y) == colour;
        },
        timeout);
}

} // namespace TestSupport
