// The device context: which device a printer file opens and the page metrics after its margins.

#include "printing/PrinterDC.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using KTN::Print::DeviceCaps;
using KTN::Print::DeviceMode;
using KTN::Print::PrinterDC;
using KTN::Print::PrinterSettings;

namespace {

// Checks how a device context turns printer settings into a device mode, an opened device and page
// margins. The helper builds those settings from id and value pairs plus a port, which is kept as
// text 1. Setup does the work, and the tests then read the mode, capabilities, margins and
// attempted models from the context. Tests that must watch or refuse the opening pass their own
// opener to the constructor.
PrinterSettings Settings(std::vector<std::pair<int32_t, int32_t>> numbers, std::string port = "LPT1:")
{
    PrinterSettings settings;
    for (const auto& [id, value] : numbers) {
        settings.numbers[id] = value;
    }
    settings.texts[1] = std::move(port);
    return settings;
}

struct MarginCase {
    const char* name;
    int32_t left, right, top, bottom; // millimetres
    int32_t expectLeft, expectRight, expectTop, expectBottom;
};

TEST(PrinterDC, MarginsAreMeasuredFromThePrintableArea)
{
    // A4 portrait at 300 ppi: 2480 x 3507 pixels, 47 pixels (4 mm) unprintable on every side;
    // 300 ppi is 11 pixels per millimetre.
    const MarginCase cases[] = {
        {"none", 0, 0, 0, 0, 0, 0, 0, 0},
        {"10 mm", 10, 10, 10, 10, 110 - 47, 110 - 47, 110 - 47, 110 - 47},
        {"inside the border", 3, 4, 2, 1, 0, 0, 0, 0},
        {"wider than the device", 150, 150, 10, 10, 0, 0, 63, 63},
        {"higher than the device", 10, 10, 200, 200, 63, 63, 0, 0},
    };
    // 10 mm is 10 x 11 = 110 pixels, less the 47 the device cannot print, so 63. 4 mm is 44
    // pixels, less than 47, and gives 0 rather than a negative margin. 150 mm on both sides asks
    // for 2 x 1603 pixels, more than the sheet has, so that pair drops to 0 while the other pair
    // keeps its 63.
    for (const MarginCase& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterDC dc;
        ASSERT_TRUE(dc.Setup(Settings({{2, c.left}, {3, c.right}, {4, c.top}, {5, c.bottom}})));
        EXPECT_EQ(dc.pixelsPerInch, 300);
        EXPECT_EQ(dc.pixelsPerMm, 11);
        EXPECT_EQ(dc.leftMargin, c.expectLeft);
        EXPECT_EQ(dc.rightMargin, c.expectRight);
        EXPECT_EQ(dc.topMargin, c.expectTop);
        EXPECT_EQ(dc.bottomMargin, c.expectBottom);
        EXPECT_EQ(dc.printableWidth, dc.Caps().horzRes - c.expectLeft - c.expectRight);
        EXPECT_EQ(dc.printableHeight, dc.Caps().vertRes - c.expectTop - c.expectBottom);
    }
}

TEST(PrinterDC, DeviceModeFollowsTheSettings)
{
    PrinterDC portrait;
    ASSERT_TRUE(portrait.Setup(Settings({})));
    EXPECT_EQ(portrait.Mode().paperSize, 9);
    EXPECT_EQ(portrait.Caps().physicalWidth, 2480);
    EXPECT_EQ(portrait.Caps().physicalHeight, 3507);

    PrinterDC landscape;
    ASSERT_TRUE(landscape.Setup(Settings({{0, 3}, {1, 1}, {6, 2}, {7, 1}})));
    EXPECT_EQ(landscape.Mode().paperSize, 1);
    EXPECT_EQ(landscape.Mode().orientation, 2);
    EXPECT_EQ(landscape.Mode().colour, 2);
    EXPECT_EQ(landscape.Mode().quality, -4);
    EXPECT_GT(landscape.Caps().physicalWidth, landscape.Caps().physicalHeight);
    // Colour 2 asks for colour but tries only the monochrome model.
    EXPECT_EQ(landscape.Attempts(), std::vector<std::string>{PrinterDC::MonochromeModel});
}

TEST(PrinterDC, PortsAndModelAttempts)
{
    std::vector<std::string> opened;
    // Notes the attempt before deciding, so refused models are listed too. The list is captured by
    // reference and has to outlive the contexts that hold this opener.
    auto refuseColour = [&](const DeviceMode& mode, const std::string& port) -> std::optional<DeviceCaps> {
        opened.push_back(mode.model + " " + port);
        if (mode.model == PrinterDC::ColourModel) {
            return std::nullopt;
        }
        return KTN::Print::DeviceProfile{}.CapsFor(mode);
    };
    PrinterDC colour(refuseColour);
    ASSERT_TRUE(colour.Setup(Settings({{6, 1}}, "USB:")));
    // The colour model goes first and the monochrome one is the fallback. The port "USB:" is
    // opened as "LPT1:".
    EXPECT_EQ(opened, (std::vector<std::string>{"HP Color Laserjet LPT1:", "HP Laserjet LPT1:"}));
    EXPECT_EQ(colour.Mode().model, PrinterDC::MonochromeModel);

    opened.clear();
    PrinterDC lowerCase(refuseColour);
    ASSERT_TRUE(lowerCase.Setup(Settings({}, "usb:")));
    // The port is compared with case, so "usb:" reaches the opener unchanged.
    EXPECT_EQ(opened, std::vector<std::string>{"HP Laserjet usb:"});

    PrinterDC noPort(refuseColour);
    EXPECT_FALSE(noPort.Setup(Settings({}, "")));

    PrinterDC nothingOpens([](const DeviceMode&, const std::string&) { return std::optional<DeviceCaps>(); });
    EXPECT_FALSE(nothingOpens.Setup(Settings({{6, 1}})));
    EXPECT_EQ(nothingOpens.Attempts().size(), 2u);
}

} // namespace
