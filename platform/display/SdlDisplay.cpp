#include "platform/display/SdlDisplay.h"

#include "platform/kit/CGUIEvent.h"
#include "platform/kit/CGUIException.h"
#include "platform/kit/EcString.h"
#include "platform/display/SdlLibrary.h"
#include "platform/display/X11WindowWatch.h"


#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>
#include <thread>

namespace KitDisplay {

namespace {

uintptr_t VirtualKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_LEFT: return KitMsgId::VkLeft;
    case SDLK_RIGHT: return KitMsgId::VkRight;
    case SDLK_UP: return KitMsgId::VkUp;
    case SDLK_DOWN: return KitMsgId::VkDown;
    case SDLK_BACKSPACE: return KitMsgId::VkBack;
    case SDLK_TAB: return KitMsgId::VkTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KitMsgId::VkReturn;
    case SDLK_ESCAPE: return KitMsgId::VkEscape;
    case SDLK_SPACE: return KitMsgId::VkSpace;
    case SDLK_DELETE: return KitMsgId::VkDelete;
    case SDLK_INSERT: return KitMsgId::VkInsert;
    case SDLK_HOME: return KitMsgId::VkHome;
    case SDLK_END: return KitMsgId::VkEnd;
    case SDLK_PAGEUP: return KitMsgId::VkPrior;
    case SDLK_PAGEDOWN: return KitMsgId::VkNext;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return KitMsgId::VkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return KitMsgId::VkControl;
    default:
        if (key >= SDLK_F1 && key <= SDLK_F12) {
            return KitMsgId::VkF1 + static_cast<uintptr_t>(key - SDLK_F1);
        }
        if (key >= 'a' && key <= 'z') {
            return static_cast<uintptr_t>(key - 'a' + 'A');
        }
        if (key >= '0' && key <= '9') {
            return static_cast<uintptr_t>(key);
        }
        return 0;
    }
}

// Keys that produce a character without SDL text input.
char32_t ControlCharacter(SDL_Keycode key) {
    switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: return 0;
    }
}

std::string SdlError(const char* what) { return std::string(what) + ": " + Sdl().GetError(); }

// Without a choice of its own SDL falls back, silently, to drivers that draw into memory only
// ("offscreen", "dummy") when the display server does not answer: the panel would run with
// nothing on its screen and no word about it. Only drivers that show something are offered; an
// explicit SDL_VIDEODRIVER in the environment still wins over this list.
constexpr const char* kVisibleDrivers = "x11,wayland,KMSDRM";

bool DisplayServerExpected() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

// A display server that is named but still starting (or too busy to answer at once, as at boot)
// refuses the first connection; it gets a few seconds before the runtime gives up on it.
void OpenVideo() {
    Sdl().SetHint(SDL_HINT_VIDEODRIVER, kVisibleDrivers);
    const int attempts = DisplayServerExpected() ? 6 : 1;
    std::chrono::milliseconds pause(100);
    for (int attempt = 1;; ++attempt) {
        if (Sdl().InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
            return;
        }
        if (attempt >= attempts) {
            throw CGUIException(SdlError("display: the video output cannot be opened"));
        }
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
}

} // namespace

SdlDisplay::SdlDisplay(const DisplaySettings& settings) : m_width(settings.width), m_height(settings.height) {
    if (m_width <= 0 || m_height <= 0) {
        throw CGUIException("display: the display size " + std::to_string(m_width) + " x " + std::to_string(m_height) +
                            " is not valid");
    }
    std::string missing;
    if (!LoadSdl(&missing)) {
        throw CGUIException("display: SDL cannot be loaded: " + missing);
    }
    Sdl().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    Sdl().SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    X11WindowWatch::InstallErrorHandler();
    OpenVideo();
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (settings.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    m_window = Sdl().CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_width,
                                m_height, flags);
    if (m_window == nullptr) {
        const std::string reason = SdlError("display: the window cannot be created");
        Sdl().QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw CGUIException(reason);
    }
    if (!UseWindowSurface()) {
        CreateRenderer();
    }
    X11WindowWatch::Watch(m_window);
    m_wakeEvent = Sdl().RegisterEvents(1);
    Sdl().StartTextInput();
    if (m_surface != nullptr) {
        Sdl().FillRect(m_surface, nullptr, Sdl().MapRGB(m_surface->format, 0, 0, 0));
        Sdl().UpdateWindowSurface(m_window);
    } else {
        Sdl().SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        Sdl().RenderClear(m_renderer);
        Sdl().RenderPresent(m_renderer);
    }
}

bool SdlDisplay::UseWindowSurface() {
    int width = 0;
    int height = 0;
    Sdl().GetWindowSize(m_window, &width, &height);
    if (width != m_width || height != m_height) {
        return false;
    }
    // Unless told otherwise (SDL_FRAMEBUFFER_ACCELERATION in the environment), the window surface
    // is the X server's image of the window, not a texture of an OpenGL renderer: the software
    // OpenGL stack took longer to load than the whole project to read, and copying the changed
    // rectangles into the surface is as fast as uploading them.
    Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_surface = Sdl().GetWindowSurface(m_window);
    return m_surface != nullptr;
}

void SdlDisplay::CreateRenderer() {
    m_surface = nullptr;
    m_renderer = Sdl().CreateRenderer(m_window, -1, 0);
    if (m_renderer == nullptr) {
        m_renderer = Sdl().CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (m_renderer != nullptr) {
        // A fullscreen window of another size shows the GUI scaled; pointer positions come back in
        // GUI pixels.
        Sdl().RenderSetLogicalSize(m_renderer, m_width, m_height);
        m_texture = Sdl().CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
    }
    if (m_renderer == nullptr || m_texture == nullptr) {
        const std::string reason = SdlError("display: the drawing surface cannot be created");
        if (m_renderer != nullptr) {
            Sdl().DestroyRenderer(m_renderer);
        }
        Sdl().DestroyWindow(m_window);
        Sdl().QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw CGUIException(reason);
    }
}

SdlDisplay::~SdlDisplay() {
    Sdl().StopTextInput();
    if (m_texture != nullptr) {
        Sdl().DestroyTexture(m_texture);
    }
    if (m_renderer != nullptr) {
        Sdl().DestroyRenderer(m_renderer);
    }
    Sdl().DestroyWindow(m_window);
    X11WindowWatch::Forget();
    Sdl().QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (Sdl().WasInit(0) == 0) {
        // The last user: let SDL release what it keeps process-wide (its D-Bus connection).
        Sdl().Quit();
    }
}

const char* SdlDisplay::GetVideoDriver() const { return Sdl().GetCurrentVideoDriver(); }

void SdlDisplay::GetScreenPosition(int32_t& x, int32_t& y) const {
    int wx = 0;
    int wy = 0;
    Sdl().GetWindowPosition(m_window, &wx, &wy);
    x = wx;
    y = wy;
}

void SdlDisplay::Present(const KitFrame& frame, const KitPixelRect* rects, size_t count) {
    if (m_surface != nullptr) {
        CopyToSurface(frame, rects, count);
        return;
    }
    if (m_texture == nullptr) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const KitPixelRect part = VisiblePart(rects[i], frame, m_width, m_height);
        const SDL_Rect r{part.x, part.y, part.width, part.height};
        if (r.w <= 0 || r.h <= 0) {
            continue;
        }
        const uint8_t* start = frame.pixels + static_cast<size_t>(r.y) * frame.stride + static_cast<size_t>(r.x) * 4;
        Sdl().UpdateTexture(m_texture, &r, start, frame.stride);
    }
    ShowTexture();
}

void SdlDisplay::CopyToSurface(const KitFrame& frame, const KitPixelRect* rects, size_t count) {
    std::vector<SDL_Rect> shown;
    shown.reserve(count);
    const bool locked = SDL_MUSTLOCK(m_surface) && Sdl().LockSurface(m_surface) == 0;
    if (SDL_MUSTLOCK(m_surface) && !locked) {
        return;
    }
    // The frame is 32-bit ARGB; the surface of an X window on a 24- or 32-bit visual keeps the
    // same byte layout (the alpha byte is ignored), so that rows are copied as they stand.
    const bool sameLayout = m_surface->format->BytesPerPixel == 4 && m_surface->format->Rmask == 0x00FF0000u && m_surface->format->Gmask == 0x0000FF00u &&
                            m_surface->format->Bmask == 0x000000FFu;
    for (size_t i = 0; i < count; ++i) {
        const KitPixelRect part = VisiblePart(rects[i], frame, m_surface->w, m_surface->h);
        const SDL_Rect r{part.x, part.y, part.width, part.height};
        if (r.w <= 0 || r.h <= 0) {
            continue;
        }
        const uint8_t* from = frame.pixels + static_cast<size_t>(r.y) * frame.stride + static_cast<size_t>(r.x) * 4;
        auto* to = static_cast<uint8_t*>(m_surface->pixels) + static_cast<size_t>(r.y) * static_cast<size_t>(m_surface->pitch) +
                   static_cast<size_t>(r.x) * m_surface->format->BytesPerPixel;
        if (sameLayout) {
            for (int row = 0; row < r.h; ++row) {
                std::memcpy(to + static_cast<size_t>(row) * static_cast<size_t>(m_surface->pitch),
                            from + static_cast<size_t>(row) * frame.stride, static_cast<size_t>(r.w) * 4);
            }
        } else {
            Sdl().ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, from, static_cast<int>(frame.stride),
                              m_surface->format->format, to, m_surface->pitch);
        }
        shown.push_back(r);
    }
    if (locked) {
        Sdl().UnlockSurface(m_surface);
    }
    if (!shown.empty()) {
        Sdl().UpdateWindowSurfaceRects(m_window, shown.data(), static_cast<int>(shown.size()));
    }
}

void SdlDisplay::ShowFrame() {
    if (m_surface != nullptr) {
        // The surface keeps what was copied into it.
        Sdl().UpdateWindowSurface(m_window);
    } else {
        ShowTexture();
    }
}

void SdlDisplay::ShowTexture() {
    if (m_renderer == nullptr) {
        return;
    }
    Sdl().RenderClear(m_renderer);
    Sdl().RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    Sdl().RenderPresent(m_renderer);
}

void SdlDisplay::Translate(const SDL_Event& event) {
    CloseIfDestroyed(&event);
    switch (event.type) {
    case SDL_QUIT:
        if (!m_closeRequested) {
            m_closeRequested = true;
            PostMessage(KitMsgId::Close, 0, 0);
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (!m_closeRequested) {
                m_closeRequested = true;
                PostMessage(KitMsgId::Close, 0, 0);
            }
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && m_surface != nullptr) {
            // The window surface of the old size is gone; SDL hands out one of the new size.
            m_surface = Sdl().GetWindowSurface(m_window);
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            ShowFrame();
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            m_leftDown = true;
            QueueInput(KitMsgId::LButtonDown, KitMsgId::LeftButtonFlag,
                       KitMsgId::MakePointParam(event.button.x, event.button.y));
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            QueueInput(KitMsgId::RButtonDown, 0, KitMsgId::MakePointParam(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            m_leftDown = false;
            QueueInput(KitMsgId::LButtonUp, 0, KitMsgId::MakePointParam(event.button.x, event.button.y));
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            QueueInput(KitMsgId::RButtonUp, 0, KitMsgId::MakePointParam(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        QueueInput(KitMsgId::MouseMove, m_leftDown ? KitMsgId::LeftButtonFlag : 0,
                   KitMsgId::MakePointParam(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEWHEEL: {
        int mx = 0;
        int my = 0;
        Sdl().GetMouseState(&mx, &my);
        const auto amount = static_cast<uint16_t>(static_cast<int16_t>(event.wheel.y * 120));
        QueueInput(KitMsgId::MouseWheel, static_cast<uintptr_t>(amount) << 16, KitMsgId::MakePointParam(mx, my));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        if (const uintptr_t vk = VirtualKey(event.key.keysym.sym)) {
            QueueInput(down ? KitMsgId::KeyDown : KitMsgId::KeyUp, vk, 0);
        }
        if (down) {
            if (const char32_t ch = ControlCharacter(event.key.keysym.sym)) {
                QueueInput(KitMsgId::Char, ch, 0);
            }
        }
        break;
    }
    case SDL_TEXTINPUT: {
        const EcString text = EcString::FromUtf8(event.text.text);
        for (char32_t ch : text.GetCodePoints()) {
            QueueInput(KitMsgId::Char, ch, 0);
        }
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions come as fractions of the window.
        const auto x = static_cast<int32_t>(event.tfinger.x * static_cast<float>(m_width));
        const auto y = static_cast<int32_t>(event.tfinger.y * static_cast<float>(m_height));
        const int64_t finger = event.tfinger.fingerId;
        const uint32_t ms = event.tfinger.timestamp;
        const std::vector<CGUIGestureRecord> records =
            event.type == SDL_FINGERDOWN     ? m_touch.Down(finger, x, y, ms)
            : event.type == SDL_FINGERMOTION ? m_touch.Move(finger, x, y, ms)
                                             : m_touch.Up(finger, x, y, ms);
        for (const CGUIGestureRecord& record : records) {
            PostGesture(record);
        }
        break;
    }
    default:
        break;
    }
}

void SdlDisplay::PostGesture(const CGUIGestureRecord& gesture) {
    QueueInput(KitWindow::RegisterWindowMessage("TouchGestureMessage"), 0, m_gestures.Keep(gesture));
}

void SdlDisplay::CloseIfDestroyed(const SDL_Event* event) {
    if (X11WindowWatch::TakeDestroyed(event) && !m_closeRequested) {
        // Destroyed by another client: shut down as when the window is closed.
        m_closeRequested = true;
        PostMessage(KitMsgId::Close, 0, 0);
    }
}

void SdlDisplay::PumpNativeInput() {
    SDL_Event event;
    while (Sdl().PollEvent(&event) != 0) {
        Translate(event);
    }
    // A request on the window may have failed without an event about it.
    CloseIfDestroyed(nullptr);
}

bool SdlDisplay::WaitNativeInput(uint32_t ms) {
    Sdl().WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(ms, 0x7FFFFFFF)));
    return true;
}

void SdlDisplay::WakeNativeWait() {
    if (m_wakeEvent == static_cast<uint32_t>(-1) || m_wakeEvent == 0) {
        return;
    }
    SDL_Event event{};
    event.type = m_wakeEvent;
    Sdl().PushEvent(&event);
}

} // namespace KitDisplay
