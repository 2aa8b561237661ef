#pragma once
// The screens left by forward changes, newest last, in a ring of 100 ids (the oldest is
// overwritten), with the two marks of the last navigation that scrollable objects read: forward
// (a screen was left by a forward change) and back (a screen was reached by going back). Only the
// navigation commands and the language change write it. GUI thread only.

#include <array>
#include <cstdint>

class ScreenHistory {
public:
    static constexpr std::uint16_t kSize = 100;
    static constexpr std::uint16_t kEmpty = 0xFFFF;

    // Remembers the screen being left (its low 16 bits: "no screen yet" is stored as empty) and
    // sets the forward mark.
    void Push(std::int32_t screenId);
    // Takes the last push back, after a refused change.
    void UndoPush();
    // The newest entry; kEmpty when there is none.
    std::uint16_t Previous() const { return m_entries[PreviousSlot()]; }
    // Removes the newest entry (going back) and sets the back mark.
    void ConsumePrevious();
    void MarkBack();

    bool IsNavigatingBack() const { return m_back != 0; }
    bool IsNavigatingForward() const { return m_forward != 0; }
    std::uint16_t GetPosition() const { return m_position; }
    std::uint16_t GetEntry(std::uint16_t slot) const { return m_entries.at(slot); }

private:
    std::uint16_t PreviousSlot() const { return static_cast<std::uint16_t>(m_position == 0 ? kSize - 1 : m_position - 1); }

    std::uint16_t m_position = 0;
    std::array<std::uint16_t, kSize> m_entries = MakeEmpty();
    std::uint8_t m_back = 0;
    std::uint8_t m_forward = 0;

    static std::array<std::uint16_t, kSize> MakeEmpty()
    {
        std::array<std::uint16_t, kSize> entries{};
        entries.fill(kEmpty);
        return entries;
    }
};
