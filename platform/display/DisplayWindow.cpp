/*
 * Decides which display back-end a run uses and opens it. A back-end named in the settings wins
 * over one named in the environment; with neither, the fullscreen setting and DISPLAY decide. The
 * environment is read anew on each query, nothing is cached. Opening can still change the result,
 * since a failed X11 attempt may end in SDL.
 */
#include "platform/display/DisplayWindow.h"

#include "platform/display/HeadlessDisplay.h"
#include "platform/display/SdlDisplay.h"
#include "platform/display/X11Display.h"
#include "platform/kit/CGUIException.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace KitDisplay {

// Case is ignored, so "X11" and "x11" both match. An unknown or empty name gives Auto, the same as
// naming none.
Backend ParseBackend(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "headless" || lower == "none" || lower == "memory") {
        return Backend::Headless;
    }
    if (lower == "sdl" || lower == "sdl2" || lower == "window") {
        return Backend::Sdl;
    }
    if (lower == "x11" || lower == "x") {
        return Backend::X11;
    }
    return Backend::Auto;
}

namespace {

Backend NamedBackend(const DisplaySettings& settings) {
    if (settings.backend != Backend::Auto) {
        return settings.backend;
    }
    const char* env = std::getenv("HMI_DISPLAY");
    return env != nullptr ? ParseBackend(env) : Backend::Auto;
}

} // namespace

bool BackendLeftToChoice(const DisplaySettings& settings) { return NamedBackend(settings) == Backend::Auto; }

Backend ChooseBackend(const DisplaySettings& settings) {
    const Backend named = NamedBackend(settings);
    if (named != Backend::Auto) {
        return named;
    }
    // A fullscreen GUI of another size than the screen needs SDL's scaling.
    const char* x = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset. With DISPLAY=:0 a window gets X11 and a fullscreen GUI
    // gets SDL.
    return x != nullptr && *x != '\0' && !settings.fullscreen ? Backend::X11 : Backend::Sdl;
}

std::unique_ptr<DisplayWindow> CreateDisplay(const DisplaySettings& settings) {
    switch (ChooseBackend(settings)) {
    case Backend::Headless:
        return std::make_unique<HeadlessDisplay>(settings.width, settings.height);
    case Backend::X11:
        try {
            return std::make_unique<X11Display>(settings);
        } catch (const CGUIException&) {
            // An X server that cannot take our frames as they are may still show SDL's window.
            if (!BackendLeftToChoice(settings)) {
                // A back-end asked for by name is not replaced, so the caller sees the X11 error.
                throw;
            }
        }
        return std::make_unique<SdlDisplay>(settings);
    default:
        return std::make_unique<SdlDisplay>(settings);
    }
}

} // namespace KitDisplay
