/*
 * Opens SDL audio devices on request and wraps each in a sink that queues 16-bit samples. The
 * first valid request quiets ALSA, loads SDL and starts its audio subsystem, in that order; later
 * ones only open a device. A failure in loading, starting or opening is remembered and ends all
 * further attempts. One mutex guards this state, while the sinks work on their devices without it.
 */
#include "media/SdlAudioOutput.h"

#include "platform/display/SdlLibrary.h"
#include "utility/Logging.h"

#include <dlfcn.h>

namespace KTN::Media {

namespace {

// ALSA's library writes its own lines to stderr when it finds no sound card; the output logs
// one line instead. SDL loads the library itself, so its error handler is set through the same
// loaded copy, when there is one.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void* QuietAlsa()
{
    // A missing library is no error: the output then goes on without setting a handler.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) {
        return nullptr;
    }
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(&IgnoreAlsaError);
    }
    // The handle is kept open so that the copy carrying the handler stays loaded.
    return alsa;
}

constexpr Uint16 kDeviceSamples = 2048;

class SdlAudioSink final : public AudioSinkAbs {
public:
    // Two bytes per sample: 48000 Hz stereo gives 4 bytes per frame and 192000 bytes per second.
    SdlAudioSink(SDL_AudioDeviceID device, int rate, int channels)
        : m_device(device), m_frameBytes(static_cast<std::size_t>(channels) * 2),
          m_bytesPerSecond(static_cast<double>(rate) * channels * 2)
    {
    }
    ~SdlAudioSink() override { KitDisplay::Sdl().CloseAudioDevice(m_device); }
    SdlAudioSink(const SdlAudioSink&) = delete;
    SdlAudioSink& operator=(const SdlAudioSink&) = delete;

    void Queue(const int16_t* samples, std::size_t frames) override
    {
        KitDisplay::Sdl().QueueAudio(m_device, samples, static_cast<Uint32>(frames * m_frameBytes));
    }
    double QueuedSeconds() const override
    {
        // With 48000 Hz stereo, 48000 queued bytes make 0.25 seconds.
        return static_cast<double>(KitDisplay::Sdl().GetQueuedAudioSize(m_device)) / m_bytesPerSecond;
    }
    // SDL opens a device paused, so nothing is heard until Hold(false) is called.
    void Hold(bool held) override { KitDisplay::Sdl().PauseAudioDevice(m_device, held ? 1 : 0); }
    void Clear() override { KitDisplay::Sdl().ClearQueuedAudio(m_device); }

private:
    SDL_AudioDeviceID m_device;
    std::size_t m_frameBytes;
    double m_bytesPerSecond;
};

} // namespace

SdlAudioOutput::~SdlAudioOutput()
{
    // Balances the one successful InitSubSystem; after a failed start there is nothing to quit.
    if (m_initialised) {
        KitDisplay::Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }
    // The handler stays set: the library may stay loaded for SDL after this.
    if (m_alsa != nullptr) {
        dlclose(m_alsa);
    }
}

// Runs with m_mutex already held by OpenSink, so it must not lock it again.
void SdlAudioOutput::Fail(const std::string& reason)
{
    m_failed = true;
    m_failure = reason;
    if (IsLogLineEnabled(lq::Logger::Log::Warning, "Media")) {
        LogLine(lq::Logger::Log::Warning, "Media") << "No audio device, videos play without sound: " << reason << "\n";
    }
}

std::unique_ptr<AudioSinkAbs> SdlAudioOutput::OpenSink(int rate, int channels)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Unusable rates or channel counts are turned away without marking the output as failed, so a
    // later valid request can still succeed.
    if (m_failed || rate <= 0 || channels < 1 || channels > 2) {
        return nullptr;
    }
    if (!m_initialised) {
        if (m_alsa == nullptr) {
            m_alsa = QuietAlsa();
        }
        std::string missing;
        if (!KitDisplay::LoadSdl(&missing)) {
            Fail(missing);
            return nullptr;
        }
        if (KitDisplay::Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Fail(KitDisplay::Sdl().GetError());
            return nullptr;
        }
        m_initialised = true;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = kDeviceSamples;
    wanted.callback = nullptr; // fed through the queue
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts the queued samples to whatever the device plays.
    const SDL_AudioDeviceID device = KitDisplay::Sdl().OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    // SDL's device numbers start above 0, which means failure. Sinks opened earlier keep their
    // devices, but no new ones are opened.
    if (device == 0) {
        Fail(KitDisplay::Sdl().GetError());
        return nullptr;
    }
    return std::make_unique<SdlAudioSink>(device, rate, channels);
}

bool SdlAudioOutput::HasFailed() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

std::string SdlAudioOutput::GetFailure() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The text is copied while the lock is held, so the caller's string is independent of a later
    // Fail.
    return m_failure;
}

} // namespace KTN::Media
