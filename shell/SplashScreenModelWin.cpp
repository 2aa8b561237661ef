/*
 * Lays out and draws the splash window on a canvas from the splash environment, then animates it
 * from a worker thread. Construction picks the layout, shows the picture, draws the band and
 * caption, and starts the thread last. Progress texts then arrive through ShowMessage, so the
 * caller and the worker draw on the same canvas. The destructor stops the worker before it hides
 * the canvas.
 */
#include "shell/SplashScreenModelWin.h"

#include "utility/RuntimeVersion.h"

namespace {

const std::string& VersionCaption()
{
    static const std::string caption = std::string("v") + KTN::Core::RuntimeVersionText;
    return caption;
}

} // namespace

SplashScreenModelWin::SplashScreenModelWin(const void*) : SplashScreenModelWin(false, false) {}

SplashScreenModelWin::SplashScreenModelWin(bool, bool shutdownStyle) : m_shutdownStyle(shutdownStyle)
{
    CreateSplashWindow();
}

SplashScreenModelWin::~SplashScreenModelWin()
{
    // The thread must end here: the canvas and the queue it uses are destroyed before the
    // WorkerThread base is.
    Stop();
    m_canvas->Hide();
}

uint32_t SplashScreenModelWin::BitmapId() const
{
    if (m_smallLayout) {
        return m_shutdownStyle ? kShutdownBitmapSmall : kStartupBitmapSmall;
    }
    return m_shutdownStyle ? kShutdownBitmap : kStartupBitmap;
}

void SplashScreenModelWin::CreateSplashWindow()
{
    const SplashEnvironment environment = GetSplashEnvironment();
    m_canvas = environment.makeCanvas ? environment.makeCanvas() : std::make_unique<RecordingSplashCanvas>();

    const int32_t width = environment.screenWidth;
    const int32_t height = environment.screenHeight;
    // Only widths below 450 get the small layout; at exactly 450 the header's default offsets stay
    // in force.
    if (width < 450) {
        m_smallLayout = true;
        m_messageX = 7;
        m_messageBottom = 17;
        m_versionX = 87;
        m_versionY = 51;
    }
    const int32_t clientWidth = m_smallLayout ? 220 : 310;
    const int32_t clientHeight = m_smallLayout ? 106 : 150;
    m_clientRect = {0, 0, clientWidth, clientHeight};

    // On the default 800 x 480 screen the 310 x 150 window starts at (245, 165) and ends at (555,
    // 315).
    const int32_t x = (width - clientWidth) / 2;
    const int32_t y = (height - clientHeight) / 2;
    m_canvas->Show({x, y, x + clientWidth, y + clientHeight}, BitmapId());

    // In the large layout this gives left 10, top 127, right 310, bottom 150.
    m_messageRect = {m_clientRect.left + m_messageX, m_clientRect.bottom - m_messageBottom, m_clientRect.right,
                     m_clientRect.bottom};
    DrawMessageBand();
    if (!m_shutdownStyle) {
        DrawVersion();
    }
    m_canvas->Flush();
    // Started last, because Run reads the layout and the client rectangle without a lock.
    Start();
}

void SplashScreenModelWin::DrawVersion()
{
    m_canvas->DrawText(m_clientRect.left + m_versionX, m_clientRect.top + m_versionY, VersionCaption(),
                       kVersionColour, true);
}

void SplashScreenModelWin::DrawMessageBand()
{
    // Spans the full width, including the strip left of the text that m_messageRect leaves out.
    m_canvas->FillRect({m_clientRect.left, m_messageRect.top, m_clientRect.right, m_clientRect.bottom},
                       m_shutdownStyle ? kShutdownBackground : kStartupBackground);
}

void SplashScreenModelWin::ShowMessage(const std::string& text)
{
    // Clears the old text first, so a shorter message leaves no remains of a longer one.
    m_canvas->FillRect(m_messageRect, m_shutdownStyle ? kShutdownBackground : kStartupBackground);
    m_canvas->DrawText(m_clientRect.left + m_messageX, m_clientRect.bottom - m_messageBottom, text, kMessageColour,
                       false);
    m_canvas->Flush();
    // Guards only the stored text; the drawing above runs outside this lock.
    std::lock_guard<std::mutex> lock(m_lock);
    m_lastMessage = text;
}

void SplashScreenModelWin::Redraw()
{
    // The screen size is read afresh, so the window is centred again if it has changed. The
    // rectangle's right and bottom serve as width and height because its left and top are 0.
    const SplashEnvironment environment = GetSplashEnvironment();
    const int32_t x = (environment.screenWidth - m_clientRect.right) / 2;
    const int32_t y = (environment.screenHeight - m_clientRect.bottom) / 2;
    m_canvas->Show({x, y, x + m_clientRect.right, y + m_clientRect.bottom}, BitmapId());
    DrawMessageBand();
    DrawVersion();
    m_canvas->DrawText(m_clientRect.left + m_messageX, m_clientRect.bottom - m_messageBottom, LastMessage(),
                       kMessageColour, false);
    m_canvas->Flush();
}

std::string SplashScreenModelWin::LastMessage() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastMessage;
}

std::shared_ptr<SplashScreenPhoenixAbs> SplashScreenModelWin::MakePhoenix()
{
    return std::make_shared<SplashScreenPhoenix<SplashScreenModelWin>>();
}

void SplashScreenModelWin::RequestStop()
{
    m_queue.Push(CodeStop);
}

uint32_t SplashScreenModelWin::Run()
{
    // In the large layout the five squares have their top at 103 and their left edges at 230, 245,
    // 260, 275 and 290, each 8 pixels wide.
    const int32_t top = m_clientRect.bottom - (m_smallLayout ? 40 : 47);
    const int32_t margin = m_smallLayout ? 7 : 10;
    auto square = [&](int i) {
        const int32_t left = m_clientRect.right - margin - 70 + 15 * i;
        return SplashRect{left, top, left + 8, top + 8};
    };
    if (m_queue.PopWait(50) == CodeStop) {
        return 0;
    }
    int gap = 0;
    // Starting at 4 treats the last square as the one the gap has just left, so the first step
    // already follows the cycle 0, 1, 2, 3, 4, 0.
    int previous = 4;
    for (;;) {
        m_canvas->FillRect(square(gap), kStartupBackground);
        m_canvas->FillRect(square(previous), 0xFFFFFFFF);
        if (m_queue.PopWait(500) == CodeStop) {
            break;
        }
        previous = gap;
        gap = (gap + 1) % 5;
    }
    return 0;
}
