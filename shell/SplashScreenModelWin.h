#pragma once
// The splash window: its picture, the version caption, the progress line, and a worker thread
// that runs a gap along a row of five squares every 500 ms.

#include "utility/BlockingQueue.h"
#include "shell/SplashCanvas.h"
#include "shell/SplashScreen.h"
#include "utility/WorkerThread.h"

#include <mutex>

class SplashScreenModelWin : public SplashScreenModel, public WorkerThread {
public:
    enum Code : uint32_t { CodeTimeout = 1, CodeStop = 2 };

    // Pictures by layout and style.
    static constexpr uint32_t kStartupBitmap = 101;
    static constexpr uint32_t kShutdownBitmap = 112;
    static constexpr uint32_t kStartupBitmapSmall = 108;
    static constexpr uint32_t kShutdownBitmapSmall = 113;

    // Colours (ARGB) of the version caption, the message, and the message background.
    static constexpr uint32_t kVersionColour = 0xFF4C4C4C;
    static constexpr uint32_t kMessageColour = 0xFFFFFFFF;
    static constexpr uint32_t kStartupBackground = 0xFF003F69;
    static constexpr uint32_t kShutdownBackground = 0xFF353535;

    // Start-up style; the parent window is not used by the canvas.
    explicit SplashScreenModelWin(const void* parentWindow = nullptr);
    SplashScreenModelWin(bool useActiveWindowAsParent, bool shutdownStyle);
    ~SplashScreenModelWin() override;

    void ShowMessage(const std::string& text) override;
    void Redraw() override;
    std::shared_ptr<SplashScreenPhoenixAbs> MakePhoenix() override;

    bool IsSmallLayout() const { return m_smallLayout; }
    bool IsShutdownStyle() const { return m_shutdownStyle; }
    uint32_t BitmapId() const;
    const SplashRect& ClientRect() const { return m_clientRect; }
    const SplashRect& MessageRect() const { return m_messageRect; }
    std::string LastMessage() const;

protected:
    uint32_t Run() override;
    void RequestStop() override;

private:
    void CreateSplashWindow();
    void DrawVersion();
    void DrawMessageBand();

    std::unique_ptr<SplashCanvas> m_canvas;
    SplashRect m_clientRect;
    SplashRect m_messageRect;
    mutable std::mutex m_lock;   // the last message, read by Redraw and tests
    std::string m_lastMessage;
    bool m_smallLayout = false;
    int32_t m_messageX = 10;
    int32_t m_versionX = 118;
    int32_t m_messageBottom = 23;
    int32_t m_versionY = 78;
    bool m_shutdownStyle = false;
    BlockingQueue<Code, CodeTimeout> m_queue;
};
