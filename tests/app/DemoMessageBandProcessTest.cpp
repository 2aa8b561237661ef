// The demo's system message band through the running runtime on a virtual X display: the text of
// the error band that "Show a system message" raises is drawn smoothed (its edges blend into the
// band: more than the band's and the text's two colours), and the level colours leave black text
// readable.

#include "services/SystemMessageWindowParts.h"
#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <set>

using TestSupport::Rgb;
using TestSupport::ScreenShot;
using TestSupport::WaitForPixel;

// A named namespace: the suite's files are compiled together.
namespace DemoMessageBandProcess {

constexpr Rgb ErrorBand{255, 0, 0};
constexpr Rgb LanguageButton{215, 215, 215};
// Where things are on the 800 x 480 window.
constexpr int MoreX = 75, MoreY = 270;
constexpr int GermanX = 330, GermanY = 150;
constexpr int MessageX = 230, MessageY = 255;
constexpr int BandX = 30, BandY = 240;
// The band's text line: 64 px high and vertically centred, its text in the middle.
constexpr int TextLeft = 60, TextTop = 225, TextRight = 740, TextBottom = 256;

// WCAG relative luminance of an 8-bit sRGB colour.
double Luminance(uint32_t argb)
{
    const auto channel = [](uint32_t value) {
        const double c = static_cast<double>(value & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
}

TEST(SystemMessageBandColours, BlackTextOnEveryLevelHasAContrastOfAtLeastFourAndAHalf)
{
    for (const int32_t level : {0, 1, 2}) {
        const double ratio = (Luminance(SystemMessageLevelColour(level)) + 0.05) / (Luminance(0xFF000000) + 0.05);
        EXPECT_GE(ratio, 4.5) << "level " << level;
    }
}

class DemoMessageBandTest : public TestSupport::DemoInWindow {};

TEST_F(DemoMessageBandTest, TheBandsTextIsDrawnSmoothed)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(MoreX, MoreY, GermanX, GermanY, LanguageButton, shot));
    // The band lies over the button, and a touch on a band closes it: each touch waits for the band
    // it raised before the next one, so that a slow frame does not let a second touch close it.
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        display.Click(MessageX, MessageY);
        shown = WaitForPixel(display, BandX, BandY, ErrorBand, shot, std::chrono::seconds(15));
    }
    ASSERT_TRUE(shown) << vrn->Stderr();
    std::set<uint32_t> colours;
    for (int y = TextTop; y < TextBottom; ++y) {
        for (int x = TextLeft; x < TextRight; ++x) {
            const Rgb c = shot.At(x, y);
            colours.insert((uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b);
        }
    }
    EXPECT_GT(colours.size(), 2u) << "the band's text has only hard edges";
}

} // namespace DemoMessageBandProcess
