// The splash window as the display shows it: the version caption must be legible on what lies
// behind it, and the message line keeps its dark band with white text.

#include "platform/display/HeadlessDisplay.h"
#include "shell/DisplaySplashCanvas.h"
#include "shell/SplashScreenModelWin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

double SplashLuminance(uint32_t argb)
{
    const auto channel = [](uint32_t value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) +
           0.0722 * channel(argb & 0xFF);
}

double SplashContrast(uint32_t a, uint32_t b)
{
    const double la = SplashLuminance(a);
    const double lb = SplashLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class SplashContrastTest : public testing::Test {
protected:
    SplashContrastTest() : display(std::make_shared<KitDisplay::HeadlessDisplay>(800, 480))
    {
        SplashEnvironment environment;
        environment.makeCanvas = [this] { return std::make_unique<DisplaySplashCanvas>(display); };
        SetSplashEnvironment(environment);
    }
    ~SplashContrastTest() override { SetSplashEnvironment({}); }

    // The darkest and the lightest pixel of a box of the display.
    std::pair<uint32_t, uint32_t> Extremes(int x1, int y1, int x2, int y2) const
    {
        uint32_t darkest = display->GetPixel(x1, y1);
        uint32_t lightest = darkest;
        for (int y = y1; y < y2; ++y) {
            for (int x = x1; x < x2; ++x) {
                const uint32_t pixel = display->GetPixel(x, y);
                darkest = SplashLuminance(pixel) < SplashLuminance(darkest) ? pixel : darkest;
                lightest = SplashLuminance(pixel) > SplashLuminance(lightest) ? pixel : lightest;
            }
        }
        return {darkest, lightest};
    }

    std::shared_ptr<KitDisplay::HeadlessDisplay> display;
};

TEST_F(SplashContrastTest, VersionCaptionStandsOutAndTheMessageLineKeepsItsBand)
{
    SplashScreenModelWin splash;
    splash.ShowMessage("Loading project");
    // The 310 x 150 window lies in the middle of the 800 x 480 display.
    const int left = (800 - 310) / 2;
    const int top = (480 - 150) / 2;

    const uint32_t card = display->GetPixel(left + 5, top + 5);
    EXPECT_GE(SplashContrast(card, SplashScreenModelWin::kVersionColour), 4.5);
    // The caption is drawn where the card is, and its glyphs reach the caption's colour.
    const auto [ink, paper] = Extremes(left + 100, top + 60, left + 305, top + 100);
    EXPECT_EQ(paper, card);
    EXPECT_GE(SplashContrast(ink, paper), 4.5);

    // The message line: its band across the window's bottom, white text on it.
    EXPECT_EQ(display->GetPixel(left + 2, top + 148), SplashScreenModelWin::kStartupBackground);
    const auto [band, text] = Extremes(left + 10, top + 127, left + 200, top + 150);
    EXPECT_EQ(band, SplashScreenModelWin::kStartupBackground);
    EXPECT_GE(SplashContrast(text, band), 4.5);
}

// The display opens black; the splash sends its window and nothing else, from its first
// appearance to its close, each time in one piece (the window with its band and caption, each
// message, the close), and leaves the display black.
TEST_F(SplashContrastTest, OnlyTheWindowIsSentAndTheDisplayIsLeftBlack)
{
    {
        SplashScreenModelWin splash;
        splash.ShowMessage("Loading project");
        splash.ShowMessage("Starting communications");
        EXPECT_EQ(display->GetPixel(0, 0), 0xFF000000u);
    }
    EXPECT_EQ(display->GetPresentCount(), 4u);
    EXPECT_EQ(display->GetPresentedPixels(), display->GetPresentCount() * 310u * 150u);
    for (const auto& [x, y] : {std::pair{400, 240}, {246, 166}, {554, 314}, {0, 0}, {799, 479}}) {
        EXPECT_EQ(display->GetPixel(x, y), 0xFF000000u) << x << "," << y;
    }
}

} // namespace
