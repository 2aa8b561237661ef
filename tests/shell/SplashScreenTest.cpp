// The splash-screen holder and its window model, drawn on a recording canvas.

#include "shell/SplashScreen.h"
#include "shell/SplashScreenModelWin.h"

#include <gtest/gtest.h>

namespace {

// Lets the splash windows draw on recording canvases instead of a display. The holder and the
// environment are process-wide, so both are reset after each test.
class SplashScreenTest : public testing::Test {
protected:
    SplashScreenTest() { Use(800, 480); }
    ~SplashScreenTest() override
    {
        SplashScreen::Destroy();
        // The installed environment captures this fixture, so it has to be replaced before the
        // fixture is gone.
        SetSplashEnvironment({});
    }

    // Every new window draws on a fresh recording canvas that the test can look at.
    void Use(int width, int height)
    {
        SplashEnvironment environment;
        environment.screenWidth = width;
        environment.screenHeight = height;
        environment.makeCanvas = [this] {
            auto canvas = std::make_unique<RecordingSplashCanvas>();
            // Only a plain pointer is kept; the canvas itself is handed over to the window that
            // asked for it.
            canvases.push_back(canvas.get());
            return canvas;
        };
        SetSplashEnvironment(environment);
    }

    // Canvases in the order in which windows were made. The entries own nothing, so one may be
    // read only while its window lives.
    std::vector<RecordingSplashCanvas*> canvases;
};

// Looks for a whole drawn text, not a part of one, at any place in the drawing order.
bool HasText(const RecordingSplashCanvas& canvas, const std::string& text)
{
    for (const auto& t : canvas.Texts()) {
        if (t.text == text) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(SplashScreenTest, HolderIgnoresMessagesWithoutItAndAfterClose)
{
    // Without a holder the message is dropped, and it does not create one either.
    SplashScreen::ShowMessage("nobody listens");
    EXPECT_EQ(SplashScreen::Instance(), nullptr);

    SplashScreen::Create(std::make_shared<SplashScreenModelWin>(nullptr));
    ASSERT_EQ(canvases.size(), 1u);
    SplashScreen::ShowMessage("Booting runtime...");
    EXPECT_TRUE(HasText(*canvases[0], "Booting runtime..."));

    // A second Create keeps the first model.
    SplashScreen::Create(std::make_shared<SplashScreenModelNull>());
    SplashScreen::ShowMessage("Reading project file...");
    EXPECT_TRUE(HasText(*canvases[0], "Reading project file..."));

    SplashScreen::Close();
    // This counts canvases, not texts: the message after Close must not open a new window. The
    // closed window's canvas is left alone, since the pointer to it may no longer be valid.
    const std::size_t texts = canvases.size();
    SplashScreen::ShowMessage("after close");
    EXPECT_EQ(canvases.size(), texts);

    // The phoenix brings a window of the first kind back, in the shut-down style.
    SplashScreen::Recreate(true, true);
    ASSERT_EQ(canvases.size(), 2u);
    // The first bitmap drawn shows that the new window took the shut-down style.
    EXPECT_EQ(canvases[1]->Bitmaps().front(), SplashScreenModelWin::kShutdownBitmap);
    SplashScreen::ShowMessage("Shutting down...");
    EXPECT_TRUE(HasText(*canvases[1], "Shutting down..."));

    SplashScreen::Destroy();
    SplashScreen::ShowMessage("gone");
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
}

TEST_F(SplashScreenTest, LayoutFollowsTheScreenWidth)
{
    struct Case {
        int width;
        bool shutdown;
        bool small;
        uint32_t bitmap;
        SplashRect window;
    };
    // Each window is centred on a screen 480 high. At width 800 it is 310 x 150: left (800 - 310)
    // / 2 = 245, top (480 - 150) / 2 = 165. At width 320 it is 220 x 106: left 50, top 187. The
    // style changes the bitmap but not the place.
    const Case cases[] = {
        {800, false, false, 101, {245, 165, 555, 315}},
        {800, true, false, 112, {245, 165, 555, 315}},
        {320, false, true, 108, {50, 187, 270, 293}},
        {320, true, true, 113, {50, 187, 270, 293}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that index 0 is the canvas of the model made below and not one
        // from a finished case.
        canvases.clear();
        Use(c.width, 480);
        SplashScreenModelWin model(false, c.shutdown);
        EXPECT_EQ(model.IsSmallLayout(), c.small);
        EXPECT_EQ(model.BitmapId(), c.bitmap);
        const SplashRect window = canvases[0]->Window();
        EXPECT_EQ(window.left, c.window.left);
        EXPECT_EQ(window.top, c.window.top);
        EXPECT_EQ(window.right, c.window.right);
        EXPECT_EQ(window.bottom, c.window.bottom);
    }
}

TEST_F(SplashScreenTest, VersionCaptionIsDrawnAtCreationOnlyInTheStartupStyle)
{
    // The blank at the end belongs to the caption, because HasText compares whole strings.
    const std::string caption = "v10.6.8 (46693) ";
    {
        SplashScreenModelWin startup(false, false);
        EXPECT_TRUE(HasText(*canvases.back(), caption));
    }
    {
        SplashScreenModelWin shutdown(false, true);
        RecordingSplashCanvas& canvas = *canvases.back();
        EXPECT_FALSE(HasText(canvas, caption));
        shutdown.ShowMessage("Shutting down...");
        // Redraw paints the caption even in the shut-down style, which left it out at creation.
        // The message is painted after it, so it is the last text on the canvas.
        shutdown.Redraw();
        EXPECT_TRUE(HasText(canvas, caption));
        const auto texts = canvas.Texts();
        EXPECT_EQ(texts.back().text, "Shutting down...");   // the last message drawn again
        EXPECT_EQ(texts.back().argb, SplashScreenModelWin::kMessageColour);
        EXPECT_EQ(shutdown.LastMessage(), "Shutting down...");
        EXPECT_TRUE(canvas.IsVisible());
    }
}

TEST_F(SplashScreenTest, MessageLineLiesAtTheBottomOfTheClientArea)
{
    SplashScreenModelWin model(false, false);
    // The rectangle is relative to the window, not the screen: 23 pixels high at the bottom of a
    // 310 x 150 area, inset by 10 on the left and reaching the right edge.
    const SplashRect line = model.MessageRect();
    EXPECT_EQ(line.left, 10);
    EXPECT_EQ(line.top, 150 - 23);
    EXPECT_EQ(line.right, 310);
    EXPECT_EQ(line.bottom, 150);
}
