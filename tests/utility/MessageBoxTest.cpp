/*
 * Checks how message box styles turn into system flags and where a box ends up. ShowMessageBox
 * hands its box to a MessageBoxRecorder while one is alive, and otherwise to the default, which
 * writes to stderr and to an open log.
 */
#include "platform/logger/LogCapture.h"
#include "platform/logger/Logger.h"
#include "utility/MessageBox.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MessageBox, StyleBitsBecomeTheSystemFlags) {
    struct Case {
        uint32_t style;
        uint32_t flags;
    };
    // Flags of combined bits are joined: 33 is 32 + 1, giving 0x10 | 0x40000 = 0x40010. Bit 4 adds
    // nothing.
    const Case cases[] = {
        {0, 0},           {1, 0x40000},          {2, 0x10000}, {4, 0},    {8, 0x10},         {16, 0x30},
        {32, 0x10},       {64, 0x30},            {128, 0x40},  {33, 0x40010}, {9, 0x40010},  {3, 0x50000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBoxSystemFlags(c.style), c.flags) << c.style;
    }
}

TEST(MessageBox, RecorderTakesEveryBoxFromAnyThreadAndRestoresTheDefault) {
    {
        MessageBoxRecorder recorder;
        ShowMessageBox("Fatal Error", "VRN already running", MessageBoxStyle::Fatal);
        std::thread worker([] { ShowMessageBox("Error", "from a worker", 16); });
        // Joining before Boxes() is read makes sure the worker's box is there and comes second.
        worker.join();
        const auto boxes = recorder.Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, "Fatal Error");
        EXPECT_EQ(boxes[0].text, "VRN already running");
        EXPECT_EQ(boxes[0].style, 33u);
        EXPECT_EQ(boxes[1].text, "from a worker");
    }
    // Back to the default: the box goes to stderr and returns.
    testing::internal::CaptureStderr();
    ShowMessageBox("Caption", "after the recorder", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: after the recorder\n");
}

TEST(MessageBox, DefaultAlsoWritesTheBoxToAnOpenLog) {
    // The capture must exist before the log is opened, and the log is closed before the captured
    // text is read.
    lq::Logger::LogCapture capture;
    lq::Logger::OutputPolicy::Dynamic::Set("VrnDebug.log");
    testing::internal::CaptureStderr();
    DefaultMessageBox("Fatal Error", "disk full", MessageBoxStyle::Fatal);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fatal Error: disk full\n");
    lq::Logger::OutputPolicy::Dynamic::Close();
    const std::string log = capture.Text();
    EXPECT_NE(log.find("] Error[MessageBox]: Fatal Error: disk full\n"), std::string::npos) << log;
    EXPECT_EQ(log.front(), '[');
}

} // namespace
