/*
 * Runs the screen saver's start and end as a pair: Execute saves the level and marks the start,
 * and Complete acts once per mark.
 */
#include "screens/ScreenChangeRequest.h"

#include "services/Backlight.h"

ScreenChangeRequest::ScreenChangeRequest(KTN::Touch::Backlight* backlight, bool dim, ChangeScreen changeScreen)
    : m_backlight(backlight), m_dim(dim), m_changeScreen(std::move(changeScreen))
{
}

bool ScreenChangeRequest::Execute()
{
    bool result = m_backlight != nullptr && m_backlight->GetLevel(&m_savedLevel);
    // Set before dimming, so that a failed dimming still gets its level restored.
    m_levelSaved = result;
    if (result && m_dim) {
        result = m_backlight->EnterSaverLevel();
    }
    // The screen changes even when the backlight failed.
    if (m_target != kNoScreen && m_changeScreen) {
        m_changeScreen(m_target);
    }
    m_flags |= kStarted;
    return result;
}

bool ScreenChangeRequest::Complete()
{
    if (!IsStarted()) {
        return false;
    }
    m_flags &= static_cast<uint8_t>(~kStarted);
    // A level that could not be read is not "restored" as 0, which would switch the light off.
    if (m_backlight != nullptr && m_levelSaved) {
        m_backlight->RestoreLevel(m_savedLevel);
    }
    return true;
}
