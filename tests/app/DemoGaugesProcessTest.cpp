// The demo's pressure gauge through the running runtime on a virtual X display: its readout's
// style says left, the gauge's own alignment byte says centred, and the value stands centred
// under the hub, in a box sized for the tag's widest value.

#include "tests/app/DemoInWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using TestSupport::Rgb;
using TestSupport::ScreenShot;

namespace DemoGaugesProcess {

constexpr int TanksButtonX = 280, TanksButtonY = 445;
constexpr Rgb TanksBackground{245, 245, 235};
// The gauge's rectangle on the Tanks screen, the row through its hub (the half dial's centre), and
// the band below the hub where the readout is.
constexpr int GaugeLeft = 480, GaugeRight = 710;
constexpr int HubRow = 231;
constexpr int ReadoutTop = 237, ReadoutBottom = 265;

// The readout's dark blue text pixels: their leftmost and rightmost column (-1 when none).
std::pair<int, int> ReadoutColumns(const ScreenShot& shot)
{
    int left = -1;
    int right = -1;
    for (int y = ReadoutTop; y < ReadoutBottom; ++y) {
        for (int x = GaugeLeft; x < GaugeRight; ++x) {
            const Rgb p = shot.At(x, y);
            if (p.b >= 90 && p.r <= 70 && p.g <= 70) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// The hub's middle column: the dark grey disc just above the readout.
int HubColumn(const ScreenShot& shot)
{
    int left = -1;
    int right = -1;
    for (int x = GaugeLeft; x < GaugeRight; ++x) {
        const Rgb p = shot.At(x, HubRow);
        if (p.r == 64 && p.g == 64 && p.b == 64) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    return left < 0 ? -1 : (left + right) / 2;
}

class DemoGaugesTest : public TestSupport::DemoInWindow {};

TEST_F(DemoGaugesTest, TheReadoutStandsCentredUnderTheHubAsTheGaugeAsks)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(TanksButtonX, TanksButtonY, 400, 400, TanksBackground, shot));
    std::pair<int, int> columns{-1, -1};
    int hub = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        shot = display.Shoot();
        columns = ReadoutColumns(shot);
        hub = HubColumn(shot);
        if (columns.first >= 0 && hub >= 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_GE(columns.first, 0) << "no readout";
    ASSERT_GE(hub, 0) << "no hub";
    const int middle = (columns.first + columns.second) / 2;
    EXPECT_NEAR(middle, hub, 4) << "readout from " << columns.first << " to " << columns.second;
    StopRuntime();
}

} // namespace DemoGaugesProcess
