#pragma once
// The screen manager's screen-saver request: its start reads the backlight level, dims the light
// when the project asks (its screen-saver dims flag) and changes to the saver's screen when one is
// set; its end (the next user input) restores the level it read. The screen that the saver showed
// stays. GUI thread only.

#include <cstdint>
#include <functional>

namespace KTN::Touch {
class Backlight;
}

class ScreenChangeRequest {
public:
    static constexpr uint16_t kNoScreen = 0xFFFF;
    // Posts the change to the saver's screen.
    using ChangeScreen = std::function<void(uint16_t screenId)>;

    ScreenChangeRequest(KTN::Touch::Backlight* backlight, bool dim, ChangeScreen changeScreen);

    void SetTarget(uint16_t screenId) { m_target = screenId; }
    uint16_t GetTarget() const { return m_target; }

    // True when the level was read (and, when dimming, the light entered its saver level).
    bool Execute();
    // Nothing (false) unless the saver had started; else the saved level comes back.
    bool Complete();
    bool IsStarted() const { return (m_flags & kStarted) != 0; }

private:
    static constexpr uint8_t kStarted = 0x02;

    KTN::Touch::Backlight* m_backlight;
    bool m_dim;
    ChangeScreen m_changeScreen;
    uint16_t m_target = kNoScreen;
    uint8_t m_flags = 0;
    uint8_t m_savedLevel = 0;
    bool m_levelSaved = false;
};
