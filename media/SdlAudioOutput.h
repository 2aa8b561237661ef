#pragma once
// The audio output on SDL's audio devices: each sink is one opened device fed through SDL's queue
// (SDL converts the rate where the device wants another). Without an audio device (a panel
// without sound, a test machine) the first sink that is asked for fails, one log line says why,
// and the output makes no further attempt: every video plays silently from then on.

#include "media/AudioOutput.h"

#include <mutex>
#include <string>

namespace KTN::Media {

class SdlAudioOutput final : public AudioOutputAbs {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    std::unique_ptr<AudioSinkAbs> OpenSink(int rate, int channels) override;

    // Whether the output gave up (no device); the reason as SDL gave it.
    bool HasFailed() const;
    std::string GetFailure() const;

private:
    void Fail(const std::string& reason);

    mutable std::mutex m_mutex;
    bool m_initialised = false;
    // ALSA's library, kept loaded while its error handler is ours.
    void* m_alsa = nullptr;
    bool m_failed = false;
    std::string m_failure;
};

} // namespace KTN::Media
