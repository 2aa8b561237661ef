#pragma once
// The row of buttons a video player lays over its video: an overlay inside the runtime window,
// shown on request and hidden again by itself 4 seconds after its last touch (unless pinned). A
// release on a button that the same touch pressed reports the button's command to the player
// (the command sink). Buttons by kind: 0 a plain button (command 1040), 1 and 2 toggle buttons
// (1042, 1043), 60 x 60 pixels each, laid out 70 pixels apart below a 30-pixel top bar.
// GUI thread only.

#include "objects/core/PeriodicCallback.h"
#include "platform/kit/CGUIObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class ObjectCanvas;

// What receives the commands of the buttons (the player).
class VideoCommandSinkAbs {
public:
    virtual ~VideoCommandSinkAbs() = default;
    virtual void OnVideoCommand(uint32_t commandId) = 0;
};

class VideoControlButton {
public:
    static constexpr int32_t kSize = 60;

    VideoControlButton(uint32_t commandId, uint16_t releasedImage, uint16_t pressedImage)
        : m_commandId(commandId), m_releasedImage(releasedImage), m_pressedImage(pressedImage)
    {
    }
    virtual ~VideoControlButton() = default;
    VideoControlButton(const VideoControlButton&) = delete;
    VideoControlButton& operator=(const VideoControlButton&) = delete;

    // The image drawn now: the pressed one while pressed.
    virtual uint16_t GetBitmap() const { return m_pressed ? m_pressedImage : m_releasedImage; }

    uint32_t GetCommandId() const { return m_commandId; }
    bool IsPressed() const { return m_pressed; }
    void SetPressed(bool pressed) { m_pressed = pressed; }
    // Relative to the window, 16.16.
    const CGUIRect& GetRect() const { return m_rect; }
    void SetRect(const CGUIRect& rect) { m_rect = rect; }

private:
    uint32_t m_commandId;
    uint16_t m_releasedImage;
    uint16_t m_pressedImage;
    bool m_pressed = false;
    CGUIRect m_rect;
};

// A button with a second pair of images for the player's other state; drawn like a plain button.
class VideoControlToggleButton final : public VideoControlButton {
public:
    VideoControlToggleButton(uint32_t commandId, uint16_t releasedImage, uint16_t pressedImage,
                             uint16_t secondReleased, uint16_t secondPressed, VideoCommandSinkAbs* player)
        : VideoControlButton(commandId, releasedImage, pressedImage), m_secondReleased(secondReleased),
          m_secondPressed(secondPressed), m_player(player)
    {
    }
    uint16_t GetSecondReleased() const { return m_secondReleased; }
    uint16_t GetSecondPressed() const { return m_secondPressed; }
    VideoCommandSinkAbs* GetPlayer() const { return m_player; }

private:
    uint16_t m_secondReleased;
    uint16_t m_secondPressed;
    VideoCommandSinkAbs* m_player;
};

class VideoControlWindow final : public CGUIObject {
public:
    static constexpr int32_t kHeight = 110;
    static constexpr int32_t kButtonPitch = 70;
    static constexpr int32_t kMargin = 10;
    static constexpr int32_t kButtonTop = 40;
    static constexpr int32_t kTopBarHeight = 30;
    // How far the window's top lies above the bottom edge of the player's area.
    static constexpr int32_t kAboveBottom = 114;
    static constexpr uint32_t kAutoHideMs = 4000;
    static constexpr uint32_t kRepaintMs = 200;
    static constexpr uint32_t kCommandStop = 1040;
    static constexpr uint32_t kCommandToggle1 = 1042;
    static constexpr uint32_t kCommandToggle2 = 1043;

    // parent: the player's area, which the window lies over (invisible until shown). sink: the
    // player that receives the commands (borrowed, may be null).
    VideoControlWindow(CGUICompositeObject* parent, VideoCommandSinkAbs* sink, uint16_t buttonCount);
    ~VideoControlWindow() override;

    // Kinds 0, 1 and 2; another kind adds nothing.
    void AddButton(int kind);
    // A pinned window does not hide by itself.
    void Show(bool shown, bool pinned);
    bool IsShown() const { return m_shown; }
    bool IsPinned() const { return m_pinned; }
    // Centred over the parent and kAboveBottom pixels above its bottom edge, in front of its
    // siblings; only while shown.
    void Position();

    std::size_t GetButtonCount() const { return m_buttons.size(); }
    const VideoControlButton& GetButton(std::size_t index) const { return *m_buttons[index]; }
    bool IsAutoHideArmed() const { return m_autoHide.IsRunning(); }

    bool DoDraw() override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY) override;
    bool DoClick(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;

private:
    void ArmAutoHide();
    void TouchUp(int32_t x, int32_t y);
    void LayoutButtons();
    // The window-relative point of an absolute one.
    int32_t RelX(int32_t x) const { return x - GetAbsXPos(); }
    int32_t RelY(int32_t y) const { return y - GetAbsYPos(); }

    VideoCommandSinkAbs* m_sink;
    std::vector<std::unique_ptr<VideoControlButton>> m_buttons;
    PeriodicCallback m_autoHide;
    PeriodicCallback m_repaint;
    bool m_shown = false;
    bool m_pinned = false;
    bool m_pressedInBar = false;
};

// Draws the stand-in picture of a button image id into the rectangle (absolute, 16.16).
void DrawVideoButtonImage(ObjectCanvas& canvas, uint16_t image, uint32_t commandId, const CGUIRect& rect);
