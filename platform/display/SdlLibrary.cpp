#include "platform/display/SdlLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace KitDisplay {

namespace {

// The name of the library in the system's package; its interface stays the same within it.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

SdlFunctions g_functions;

std::string Load()
{
    void* library = ::dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = ::dlerror();
        return reason != nullptr ? reason : std::string(kSdlLibrary) + " cannot be loaded";
    }
    SdlFunctions functions;
    std::string missing;
#define HMI_SDL_LOOKUP(name)                                                                                     \
    functions.name = reinterpret_cast<decltype(functions.name)>(::dlsym(library, "SDL_" #name));                 \
    if (functions.name == nullptr && missing.empty()) {                                                          \
        missing = std::string(kSdlLibrary) + " has no SDL_" #name;                                               \
    }
    HMI_SDL_FUNCTIONS(HMI_SDL_LOOKUP)
#undef HMI_SDL_LOOKUP
    if (!missing.empty()) {
        ::dlclose(library);
        return missing;
    }
    // Kept loaded until the process ends: SDL's own threads and hooks outlive any one window.
    g_functions = functions;
    return {};
}

} // namespace

bool LoadSdl(std::string* error)
{
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] { failure = Load(); });
    if (!failure.empty() && error != nullptr) {
        *error = failure;
    }
    return failure.empty();
}

const SdlFunctions& Sdl() { return g_functions; }

} // namespace KitDisplay
