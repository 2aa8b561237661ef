// The display host tells the hardware services the depth of the surface it opened.

#include "platform/hwservices/FakeDevice.h"
#include "platform/hwservices/HwApi.h"
#include "shell/DisplayHost.h"

#include "tests/fixtures/ScopedEnv.h"

#include <gtest/gtest.h>

using TestSupport::ScopedEnv;

TEST(DisplayHostTest, OpeningTheSurfaceReportsItsDepthToTheDevice)
{
    HwApi::FakeDevice::Reset();
    HwApi::FakeDevice::SetColorDepth(16);
    // Set before Open so that SDL starts with its dummy driver, which needs no screen.
    ScopedEnv backend("HMI_DISPLAY", "sdl");
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    Wnd::DisplayHost& host = Wnd::DisplayHost::Instance();
    const bool opened = host.Open(64, 48, "depth") != nullptr;
    host.Close();
    if (!opened) {
        // GTEST_SKIP leaves the test at once, so the fake device has to be reset before it.
        HwApi::FakeDevice::Reset();
        GTEST_SKIP() << "no SDL video driver here";
    }
    uint16_t bits = 0;
    // The surface is closed by now, so the reported depth has to outlast it.
    ASSERT_EQ(HwApi::GetColorDepth(&bits), HwApi::HWAPI_Success);
    EXPECT_EQ(bits, Wnd::DisplayHost::kSurfaceBitsPerPixel);
    HwApi::FakeDevice::Reset();
}

TEST(DisplayHostTest, HeadlessOpensNoSurfaceAndLeavesTheDepthAlone)
{
    HwApi::FakeDevice::Reset();
    // The 16 serves as a marker: if it is still there after Open, the headless host has not
    // reported a depth of its own.
    HwApi::FakeDevice::SetColorDepth(16);
    ScopedEnv backend("HMI_DISPLAY", "headless");
    Wnd::DisplayHost& host = Wnd::DisplayHost::Instance();
    EXPECT_EQ(host.Open(64, 48, "depth"), nullptr);
    host.Close();
    uint16_t bits = 0;
    ASSERT_EQ(HwApi::GetColorDepth(&bits), HwApi::HWAPI_Success);
    EXPECT_EQ(bits, 16u);
    HwApi::FakeDevice::Reset();
}
