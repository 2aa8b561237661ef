/*
 * Resolves each colour through the control when asked and caches nothing, so the answer follows
 * the control's state.
 */
#include "objects/style/ColourSource.h"

#include "objects/core/ScreenObjectCommon.h"

uint32_t ColourSource::GetTextColour() const
{
    return m_control == nullptr ? 0xFF000000u : m_control->ResolveColour(m_textColour);
}

uint32_t ColourSource::GetBackgroundColour() const
{
    return m_control == nullptr ? 0xFFC0C0C0u : m_control->ResolveColour(m_backgroundColour);
}
