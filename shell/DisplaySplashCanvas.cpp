#include "shell/DisplaySplashCanvas.h"

#include "platform/kit/eGML/eGML_Bitmap.h"
#include "platform/kit/gfx/KitDeviceContext.h"
#include "platform/kit/gfx/KitFontEngine.h"

namespace {

constexpr uint32_t kCardColour = 0xFFE6ECF2;

void SetColour(cairo_t* cr, uint32_t argb)
{
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
}

} // namespace

DisplaySplashCanvas::DisplaySplashCanvas(std::shared_ptr<KitDisplay::DisplayWindow> display)
    : m_display(std::move(display)),
      m_frame(std::make_unique<eGML_Bitmap>(
          m_display->GetWidth(), m_display->GetHeight(), eGML_FORMAT_ARGB32,
          PixelMemory(eGML_Bitmap::BytesFor(m_display->GetWidth(), m_display->GetHeight(), eGML_FORMAT_ARGB32),
                      PixelMemory::Use::Parts))),
      m_guiThread(std::this_thread::get_id())
{
}

DisplaySplashCanvas::~DisplaySplashCanvas() = default;

// What the animation thread drew reaches the screen with the next flush of the GUI thread.
void DisplaySplashCanvas::PresentIfGuiThread()
{
    if (std::this_thread::get_id() != m_guiThread) {
        return;
    }
    KitFrame frame;
    frame.pixels = m_frame->GetBuffer();
    frame.stride = m_frame->GetPitch();
    frame.width = m_frame->GetWidth();
    frame.height = m_frame->GetHeight();
    const KitPixelRect part = KitDisplay::VisiblePart(
        {m_window.left, m_window.top, m_window.right - m_window.left, m_window.bottom - m_window.top}, frame,
        frame.width, frame.height);
    if (part.width <= 0 || part.height <= 0) {
        return;
    }
    cairo_surface_flush(m_frame->GetSurface());
    m_display->Present(frame, &part, 1);
}

void DisplaySplashCanvas::Show(const SplashRect& window, uint32_t /*bitmapId*/)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = window;
    // In place of the pictures: a light card, on which the dark grey version caption stands out;
    // the model paints the message line's band over its bottom in the style's colour.
    Fill(window, kCardColour);
}

void DisplaySplashCanvas::FillRect(const SplashRect& rect, uint32_t argb)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Fill({m_window.left + rect.left, m_window.top + rect.top, m_window.left + rect.right, m_window.top + rect.bottom},
         argb);
}

void DisplaySplashCanvas::DrawText(int32_t x, int32_t y, const std::string& text, uint32_t argb, bool splashFont)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto data = KitDeviceContext::DefaultFontData();
    if (data->empty()) {
        return;
    }
    KitFontEngine& fonts = KitFontEngine::GetInstance();
    KitFontEngine::Face* face =
        fonts.GetFace(KitDeviceContext::DefaultFontPath(false, false), data, splashFont ? 11 : 13, false, false);
    if (face == nullptr) {
        return;
    }
    // The texts are ASCII; each byte is one character.
    const std::u32string line(text.begin(), text.end());
    fonts.Draw(face, line, m_frame->GetContext(), m_window.left + x, m_window.top + y, argb);
}

void DisplaySplashCanvas::Flush()
{
    std::lock_guard<std::mutex> lock(m_lock);
    PresentIfGuiThread();
}

// Blacking out the window leaves the display as the splash found it (the whole frame again cost a
// start a frame's copy to the window, just before the runtime's first frame replaces it).
void DisplaySplashCanvas::Hide()
{
    std::lock_guard<std::mutex> lock(m_lock);
    Fill(m_window, 0xFF000000);
    PresentIfGuiThread();
}

void DisplaySplashCanvas::Fill(const SplashRect& area, uint32_t argb)
{
    cairo_t* cr = m_frame->GetContext();
    SetColour(cr, argb);
    cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
    cairo_fill(cr);
}
