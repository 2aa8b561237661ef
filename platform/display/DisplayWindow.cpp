#include "platform/display/DisplayWindow.h"

#include "platform/display/HeadlessDisplay.h"
#include "platform/display/SdlDisplay.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace KitDisplay {

Backend ParseBackend(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "headless" || lower == "none" || lower == "memory") {
        return Backend::Headless;
    }
    if (lower == "sdl" || lower == "sdl2" || lower == "window") {
        return Backend::Sdl;
    }
    return Backend::Auto;
}

Backend ChooseBackend(const DisplaySettings& settings) {
    if (settings.backend != Backend::Auto) {
        return settings.backend;
    }
    if (const char* env = std::getenv("HMI_DISPLAY")) {
        const Backend chosen = ParseBackend(env);
        if (chosen != Backend::Auto) {
            return chosen;
        }
    }
    return Backend::Sdl;
}

std::unique_ptr<DisplayWindow> CreateDisplay(const DisplaySettings& settings) {
    if (ChooseBackend(settings) == Backend::Headless) {
        return std::make_unique<HeadlessDisplay>(settings.width, settings.height);
    }
    return std::make_unique<SdlDisplay>(settings);
}

} // namespace KitDisplay
