/*
 * Keeps a ring whose m_position is the next slot to write, so the newest entry lies one slot
 * before it.
 */
#include "screens/ScreenHistory.h"

void ScreenHistory::Push(std::int32_t screenId)
{
    m_entries[m_position] = static_cast<std::uint16_t>(screenId & 0xFFFF);
    // After slot 99 comes slot 0.
    m_position = m_position + 1 >= kSize ? 0 : static_cast<std::uint16_t>(m_position + 1);
    m_forward = 1;
    m_back = 0;
}

void ScreenHistory::UndoPush()
{
    m_position = PreviousSlot();
    m_entries[m_position] = kEmpty;
}

void ScreenHistory::MarkBack()
{
    m_back = 1;
    m_forward = 0;
}

void ScreenHistory::ConsumePrevious()
{
    m_position = PreviousSlot();
    m_entries[m_position] = kEmpty;
}
