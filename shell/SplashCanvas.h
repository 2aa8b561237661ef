#pragma once
// Where the splash screen draws: a small surface centred on the screen. The display back-end
// gives a canvas that shows it; without a display (tests, a panel without a window system) the
// canvas records what was drawn and shows nothing. Colours are 32-bit ARGB.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SplashRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class SplashCanvas {
public:
    virtual ~SplashCanvas() = default;
    // The splash window: placed at `window` (screen pixels), showing picture `bitmapId`.
    virtual void Show(const SplashRect& window, uint32_t bitmapId) = 0;
    virtual void FillRect(const SplashRect& rect, uint32_t argb) = 0;
    // Text at a point of the client area (its top-left corner).
    virtual void DrawText(int32_t x, int32_t y, const std::string& text, uint32_t argb, bool splashFont) = 0;
    // Shows what was drawn since the last time, when called on the thread that made the canvas
    // (a window shows the splash's drawings in one piece, not one by one).
    virtual void Flush() {}
    virtual void Hide() = 0;
};

// What a recording canvas saw; safe to read while the animation thread draws.
class RecordingSplashCanvas : public SplashCanvas {
public:
    struct Text {
        int32_t x;
        int32_t y;
        std::string text;
        uint32_t argb;
        bool splashFont;
    };

    void Show(const SplashRect& window, uint32_t bitmapId) override;
    void FillRect(const SplashRect& rect, uint32_t argb) override;
    void DrawText(int32_t x, int32_t y, const std::string& text, uint32_t argb, bool splashFont) override;
    void Hide() override;

    SplashRect Window() const;
    std::vector<uint32_t> Bitmaps() const;
    std::vector<Text> Texts() const;
    std::size_t FillCount() const;
    bool IsVisible() const;

private:
    mutable std::mutex m_lock;
    SplashRect m_window;
    std::vector<uint32_t> m_bitmaps;
    std::vector<Text> m_texts;
    std::size_t m_fills = 0;
    bool m_visible = false;
};

// The canvas every new splash window draws on, and the size of the screen it is centred on.
// The display back-end installs its own; by default a recording canvas on an 800 x 480 screen.
struct SplashEnvironment {
    std::function<std::unique_ptr<SplashCanvas>()> makeCanvas;
    int32_t screenWidth = 800;
    int32_t screenHeight = 480;
};
SplashEnvironment SetSplashEnvironment(SplashEnvironment environment);
SplashEnvironment GetSplashEnvironment();
