#pragma once
// A virtual X display for tests that look at the runtime's window as an operator would: Xvfb
// started on a free display number and stopped at the end, screen shots read back pixel by
// pixel, and pointer clicks. The tools are Debian's xvfb, imagemagick (import) and xdotool.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// One screen shot of the whole display.
class ScreenShot {
public:
    ScreenShot() = default;
    ScreenShot(int width, int height, std::vector<uint8_t> rgb)
        : m_width(width), m_height(height), m_rgb(std::move(rgb))
    {
    }
    bool Empty() const { return m_rgb.empty(); }
    // Black outside the picture.
    Rgb At(int x, int y) const;
    // Whether a pixel of the box (right and bottom outside it) is dark in all three channels, as
    // the text of a field is.
    bool HasDarkPixel(int left, int top, int right, int bottom, int below = 100) const;
    // The pixels of the box (right and bottom outside it), three bytes each, row after row.
    std::string Pixels(int left, int top, int right, int bottom) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_rgb;
};

class XDisplay {
public:
    // Starts Xvfb with one screen of the given size.
    XDisplay(int width, int height);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Whether the tools are installed; the tests skip without them.
    static bool ToolsPresent();
    bool Started() const { return !m_name.empty(); }
    // ":<n>", for the DISPLAY variable.
    const std::string& Name() const { return m_name; }

    // Empty when the shot could not be taken.
    ScreenShot Shoot() const;
    void Click(int x, int y) const;
    // A double tap as an operator's: two taps about 200 ms apart, well inside the double-tap time
    // (500 ms).
    void DoubleClick(int x, int y) const;

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// Waits until the pixel shows the colour; the last shot is kept for the failure text. The timeout
// is a fail-safe for a loaded machine.
bool WaitForPixel(const XDisplay& display, int x, int y, Rgb colour, ScreenShot& last,
                  std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Runs a program with arguments (no shell) and answers its standard output; nothing when it
// could not run or did not end with 0.
std::optional<std::string> RunAndRead(const std::vector<std::string>& argv);

} // namespace TestSupport
