/*
 * Runs the button overlay of a video: it lays out the buttons, follows a touch from press to
 * release and hides itself when left alone. OnButtonDown marks a button as pressed, DoDrag
 * releases it when the finger leaves it, and TouchUp sends the command of a button that is still
 * pressed under the finger. Show is the one place that changes visibility, and it runs the hide
 * and repaint timers along with it. Sizes are constants in pixels and are multiplied by kVideoPx
 * where the kit needs 16.16.
 */
#include "objects/periphery/VideoControlWindow.h"

#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/FixedPoint.h"

namespace {

constexpr int32_t kVideoPx = 0x10000;

// In whole pixels. Three buttons give 3 * 70 + 10 = 220: the last one spans 150 to 210, which
// leaves the same 10-pixel margin on the right as on the left.
int32_t VideoWindowWidth(std::size_t buttons)
{
    return static_cast<int32_t>(buttons) * VideoControlWindow::kButtonPitch + VideoControlWindow::kMargin;
}

// The command and image ids of one kind of button; the second pair of images is used only when
// toggle is set.
struct VideoButtonKind {
    uint32_t command;
    uint16_t released;
    uint16_t pressed;
    uint16_t secondReleased;
    uint16_t secondPressed;
    bool toggle;
};

// AddButton uses the kind as the index into this table, so the order of the entries is part of its
// interface.
constexpr VideoButtonKind kVideoButtonKinds[] = {
    {VideoControlWindow::kCommandStop, 137, 144, 0, 0, false},
    {VideoControlWindow::kCommandToggle1, 136, 143, 135, 142, true},
    {VideoControlWindow::kCommandToggle2, 132, 139, 133, 140, true},
};

} // namespace

// buttonCount only gives the first width; AddButton sets it again from the buttons really there.
// Both timer callbacks capture this, so they must not run after the window is gone.
VideoControlWindow::VideoControlWindow(CGUICompositeObject* parent, VideoCommandSinkAbs* sink, uint16_t buttonCount)
    : CGUIObject(parent, 0, 0, VideoWindowWidth(buttonCount) * kVideoPx, kHeight * kVideoPx), m_sink(sink),
      m_autoHide(kAutoHideMs, [this] { Show(false, false); }), m_repaint(kRepaintMs, [this] { Invalidate(); })
{
    SetInvisible(true);
}

VideoControlWindow::~VideoControlWindow()
{
    m_autoHide.Stop();
    m_repaint.Stop();
}

void VideoControlWindow::AddButton(int kind)
{
    // The negative test comes first, because a negative kind cast to size_t would turn into a huge
    // number.
    if (kind < 0 || static_cast<std::size_t>(kind) >= std::size(kVideoButtonKinds)) {
        return;
    }
    const VideoButtonKind& k = kVideoButtonKinds[kind];
    if (k.toggle) {
        m_buttons.push_back(std::make_unique<VideoControlToggleButton>(k.command, k.released, k.pressed,
                                                                       k.secondReleased, k.secondPressed, m_sink));
    } else {
        m_buttons.push_back(std::make_unique<VideoControlButton>(k.command, k.released, k.pressed));
    }
    LayoutButtons();
    // Changes the width only. The window is centred again by the next call of Position.
    SetWidth(VideoWindowWidth(m_buttons.size()) * kVideoPx);
}

void VideoControlWindow::LayoutButtons()
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const int32_t x = kMargin + static_cast<int32_t>(i) * kButtonPitch;
        m_buttons[i]->SetRect(CGUIRect::FromSize(x * kVideoPx, kButtonTop * kVideoPx, VideoControlButton::kSize * kVideoPx,
                                                 VideoControlButton::kSize * kVideoPx));
    }
}

void VideoControlWindow::ArmAutoHide()
{
    if (m_pinned) {
        return;
    }
    // Stopping before starting makes the full 4000 ms count again from this touch.
    m_autoHide.Stop();
    m_autoHide.Start();
}

void VideoControlWindow::Show(bool shown, bool pinned)
{
    // Both flags are set before the calls below, because ArmAutoHide reads m_pinned and Position
    // does nothing unless m_shown is true.
    m_shown = shown;
    m_pinned = pinned;
    if (shown) {
        if (pinned) {
            m_autoHide.Stop();
        } else {
            ArmAutoHide();
        }
        SetInvisible(false);
        Position();
        m_repaint.Start();
    } else {
        m_autoHide.Stop();
        m_repaint.Stop();
        SetInvisible(true);
    }
}

void VideoControlWindow::Position()
{
    CGUICompositeObject* parent = GetParent();
    if (!m_shown || parent == nullptr) {
        return;
    }
    // In a parent of 640 x 480 pixels a 220-pixel window goes to x = 320 - 110 = 210 and y = 480 -
    // 114 = 366. Being 110 high, it ends 4 pixels above the bottom edge.
    SetXPos(parent->GetWidth() / 2 - GetWidth() / 2);
    SetYPos(parent->GetHeight() - kAboveBottom * kVideoPx);
    parent->BringObjectToFront(this);
    parent->Invalidate();
}

bool VideoControlWindow::DoDraw()
{
    KitCanvas canvas;
    const CGUIRect area = GetAbsRect();
    canvas.FillRect(area.x1, area.y1, area.x2, area.y2, 0xFFFFFFFFu);
    for (const auto& button : m_buttons) {
        const CGUIRect& r = button->GetRect();
        // Button rectangles are relative to the window, so its absolute corner is added for
        // drawing.
        const CGUIRect at(area.x1 + r.x1, area.y1 + r.y1, area.x1 + r.x2, area.y1 + r.y2);
        DrawVideoButtonImage(canvas, button->GetBitmap(), button->GetCommandId(), at);
    }
    return true;
}

bool VideoControlWindow::OnButtonDown(int32_t x, int32_t y)
{
    ArmAutoHide();
    const int32_t rx = RelX(x);
    const int32_t ry = RelY(y);
    for (const auto& button : m_buttons) {
        if (button->GetRect().Contains(rx, ry)) {
            button->SetPressed(true);
            Invalidate();
            break;
        }
    }
    // The bar covers y 0 to 30 and the buttons start at 40, so one press cannot hit both. A touch
    // that began in the bar skips the button handling in DoDrag until it ends.
    const CGUIRect bar(kMargin * kVideoPx, 0, GetWidth() - kMargin * kVideoPx, kTopBarHeight * kVideoPx);
    if (bar.Contains(rx, ry)) {
        m_pressedInBar = true;
    }
    return true;
}

bool VideoControlWindow::DoDrag(int32_t, int32_t, int32_t absX, int32_t absY)
{
    if (m_pressedInBar) {
        ArmAutoHide();
        return true;
    }
    for (const auto& button : m_buttons) {
        // A button the finger has left stays released even if the finger returns, so sliding off a
        // button cancels its command.
        if (!button->GetRect().Contains(RelX(absX), RelY(absY)) && button->IsPressed()) {
            button->SetPressed(false);
            Invalidate();
        }
    }
    if (GetParent() != nullptr) {
        GetParent()->Invalidate();
    }
    return true;
}

// One touch ends in exactly one of the two.
bool VideoControlWindow::DoClick(int32_t x, int32_t y)
{
    TouchUp(x, y);
    return true;
}

bool VideoControlWindow::OnButtonUp(int32_t x, int32_t y)
{
    TouchUp(x, y);
    return true;
}

void VideoControlWindow::TouchUp(int32_t x, int32_t y)
{
    ArmAutoHide();
    // Commands are collected first, so that all buttons are released and the repaints requested
    // before the sink is called.
    std::vector<uint32_t> commands;
    for (const auto& button : m_buttons) {
        if (button->GetRect().Contains(RelX(x), RelY(y)) && button->IsPressed()) {
            commands.push_back(button->GetCommandId());
        }
        button->SetPressed(false);
    }
    Invalidate();
    if (GetParent() != nullptr) {
        GetParent()->Invalidate();
    }
    m_pressedInBar = false;
    // The sink may hide or release the window; nothing of it is touched after the calls.
    for (uint32_t command : commands) {
        if (m_sink != nullptr) {
            m_sink->OnVideoCommand(command);
        }
    }
}

void DrawVideoButtonImage(ObjectCanvas& canvas, uint16_t image, uint32_t commandId, const CGUIRect& rect)
{
    // The pressed images are the ids from 139 on.
    const bool pressed = image >= 139;
    canvas.FillRect(rect.x1, rect.y1, rect.x2, rect.y2, pressed ? 0xFF707070u : 0xFF303030u);
    canvas.DrawRectFrame(rect.x1, rect.y1, rect.x2, rect.y2, 0xFFFFFFFFu, 2 * kVideoPx);
    const int32_t cx = (rect.x1 + rect.x2) / 2;
    const int32_t cy = (rect.y1 + rect.y2) / 2;
    const int32_t s = 12 * kVideoPx;
    // The symbol follows the command, not the image id: a square, a triangle drawn as three lines,
    // or two bars. With s at 12 pixels the bars run from -12 to -4 and from 4 to 12 around the
    // centre.
    switch (commandId) {
    case VideoControlWindow::kCommandStop:
        canvas.FillRect(cx - s, cy - s, cx + s, cy + s, 0xFFFFFFFFu);
        break;
    case VideoControlWindow::kCommandToggle1:
        canvas.DrawSegments({{cx - s, cy - s, cx + s, cy}, {cx + s, cy, cx - s, cy + s}, {cx - s, cy + s, cx - s, cy - s}},
                            0xFFFFFFFFu, 3 * kVideoPx);
        break;
    default:
        canvas.FillRect(cx - s, cy - s, cx - s / 3, cy + s, 0xFFFFFFFFu);
        canvas.FillRect(cx + s / 3, cy - s, cx + s, cy + s, 0xFFFFFFFFu);
        break;
    }
}
