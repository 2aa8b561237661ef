#pragma once
// SDL2 is loaded when the first SDL window or sound device opens, not with the program: the
// library brings 38 more (sound servers, Wayland, X extensions, ...) that every start would map
// and relocate, and a headless start uses none of them. The runtime calls SDL through the table
// Sdl() (one entry per function it uses, typed from SDL's own declarations), filled from the
// library on the first LoadSdl.

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

#define HMI_SDL_FUNCTIONS(X)                                                                                       \
    X(ClearQueuedAudio) X(CloseAudioDevice) X(ConvertPixels) X(CreateRenderer) X(CreateTexture) X(CreateWindow)    \
    X(DestroyRenderer) X(DestroyTexture) X(DestroyWindow) X(EventState) X(FillRect) X(GetCurrentVideoDriver)       \
    X(GetError) X(GetMouseState) X(GetQueuedAudioSize) X(GetWindowPosition) X(GetWindowSize) X(GetWindowSurface)   \
    X(GetWindowWMInfo) X(InitSubSystem) X(LockSurface) X(MapRGB) X(OpenAudioDevice) X(PauseAudioDevice)            \
    X(PollEvent) X(PushEvent) X(QueueAudio) X(Quit) X(QuitSubSystem) X(RegisterEvents)            \
    X(RenderClear)                                                                                               \
    X(RenderCopy) X(RenderPresent) X(RenderSetLogicalSize) X(SetHint) X(SetRenderDrawColor) X(StartTextInput)     \
    X(StopTextInput) X(UnlockSurface) X(UpdateTexture) X(UpdateWindowSurface) X(UpdateWindowSurfaceRects)        \
    X(WaitEventTimeout) X(WasInit)

namespace KitDisplay {

struct SdlFunctions {
#define HMI_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    HMI_SDL_FUNCTIONS(HMI_SDL_MEMBER)
#undef HMI_SDL_MEMBER
};

// Loads the library once per process; false (with the loader's reason in `error`) when it or one
// of its functions is missing. Thread-safe.
bool LoadSdl(std::string* error = nullptr);
// The functions; only after LoadSdl answered true.
const SdlFunctions& Sdl();

} // namespace KitDisplay
