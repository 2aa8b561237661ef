/*
 * Converts between the panel's device clock and the stored forms of a PLC clock: packed 16-bit
 * words or one count of seconds. Storing reads the clock once into a Parts, so the stored fields
 * come from the same reading, and then encodes it. Setting decodes the stored values and passes
 * them to the clock utilities, whose result becomes the return value. The functions here check
 * only that a part fits the narrower type the utilities take.
 */
#include "communication/DateTimeSource.h"

#include "utility/ClockFunctions.h"
#include "tags/TagValue.h"

namespace PanelClock {

// The panel clock is the device clock of the runtime utilities; these only adapt the forms.

Parts Read()
{
    // These starting values form a valid date, 1970-01-01 00:00:00, for any part the utility call
    // might leave unset.
    std::uint8_t second = 0, minute = 0, hour = 0, day = 1, month = 1;
    std::uint16_t year = 1970;
    KTN::Utility::ReadClockParts(second, minute, hour, day, month, year);
    return Parts{second, minute, hour, day, month, year};
}

bool SetFromParts(const Parts& parts)
{
    // Without this test the casts below would wrap: 256 hours would become 0 and be taken for
    // midnight.
    if (parts.seconds > 255 || parts.minutes > 255 || parts.hours > 255 || parts.day > 255 || parts.month > 255 ||
        parts.year > 0xFFFF) {
        return false;
    }
    return KTN::Utility::SetClockFromParts(static_cast<std::uint8_t>(parts.seconds), static_cast<std::uint8_t>(parts.minutes),
                                           static_cast<std::uint8_t>(parts.hours), static_cast<std::uint8_t>(parts.day),
                                           static_cast<std::uint8_t>(parts.month), static_cast<std::uint16_t>(parts.year));
}

bool SetTimeOfDay(unsigned seconds, unsigned minutes, unsigned hours)
{
    // Same width test as in SetFromParts, for the same reason: the casts must not wrap a large
    // value into a plausible one.
    if (seconds > 255 || minutes > 255 || hours > 255) {
        return false;
    }
    return KTN::Utility::SetClockTimeOfDay(static_cast<std::uint8_t>(seconds), static_cast<std::uint8_t>(minutes),
                                           static_cast<std::uint8_t>(hours));
}

std::uint32_t ToSeconds(const Parts& parts)
{
    // The parts are narrowed unchecked here, so the caller must pass calendar values such as those
    // from Read().
    KTN::Utility::CompactDateTime record;
    record.year = static_cast<std::uint16_t>(parts.year);
    record.month = static_cast<std::uint8_t>(parts.month);
    record.day = static_cast<std::uint8_t>(parts.day);
    record.hour = static_cast<std::uint8_t>(parts.hours);
    record.minute = static_cast<std::uint8_t>(parts.minutes);
    record.second = static_cast<std::uint8_t>(parts.seconds);
    return KTN::Utility::CompactDateTime::SecondsSinceYear(record, 1970);
}

Parts FromSeconds(std::uint32_t seconds)
{
    KTN::Utility::CompactDateTime record;
    KTN::Utility::CompactDateTime::SetFromSeconds(record, 1970, 4, seconds); // 1970-01-01 was a Thursday
    return Parts{record.second, record.minute, record.hour, record.day, record.month, record.year};
}

} // namespace PanelClock

PlcDateTimeWords::PlcDateTimeWords(std::vector<TagValue*> words) : m_words(std::move(words))
{
    // Keeps the data objects in word order. Each pointer is used at once, so none may be null; the
    // tag values are not owned, and a clone works on the same ones.
    for (TagValue* word : m_words) {
        m_list.push_back(word->GetData());
    }
}

bool PlcDateTimeWords::StoreLocalTime()
{
    const PanelClock::Parts now = PanelClock::Read();
    // Example: 13:45:31 gives 13 << 11 | 45 << 5 | 15 = 28079. Halving the seconds makes them fit
    // five bits, so 31 comes back as 30.
    const auto w0Short = static_cast<std::uint16_t>(now.hours << 11 | now.minutes << 5 | now.seconds / 2);
    switch (m_words.size()) {
    case 1:
        m_words[0]->SetFromUInt16(w0Short);
        return true;
    case 2:
        m_words[0]->SetFromUInt16(w0Short);
        // Example: 2024-03-15 gives 24 << 9 | 3 << 5 | 15 = 12399. The remainder keeps the year in
        // seven bits, so only 2000 to 2127 survive the round trip.
        m_words[1]->SetFromUInt16(
            static_cast<std::uint16_t>(((now.year - 2000) % 128) << 9 | now.month << 5 | now.day));
        return true;
    case 4:
        m_words[0]->SetFromUInt16(static_cast<std::uint16_t>(now.seconds | now.minutes << 8));
        m_words[1]->SetFromUInt16(static_cast<std::uint16_t>(now.hours));
        m_words[2]->SetFromUInt16(static_cast<std::uint16_t>(now.day | now.month << 8));
        m_words[3]->SetFromUInt16(static_cast<std::uint16_t>(now.year));
        return true;
    // Any other number of words, zero included, has no layout: nothing is written and the caller
    // gets false.
    default: return false;
    }
}

bool PlcDateTimeWords::SetLocalTime()
{
    switch (m_words.size()) {
    case 1: {
        const std::uint16_t w0 = m_words[0]->AsUInt16();
        // One word carries no date, so only the time of day is set. The masks still let through
        // values such as 31 * 2 = 62 seconds.
        return PanelClock::SetTimeOfDay((w0 & 0x1F) * 2u, (w0 >> 5) & 0x3F, w0 >> 11);
    }
    case 2: {
        const std::uint16_t w0 = m_words[0]->AsUInt16();
        const std::uint16_t w1 = m_words[1]->AsUInt16();
        PanelClock::Parts parts;
        parts.seconds = (w0 & 0x1F) * 2u;
        parts.minutes = (w0 >> 5) & 0x3F;
        parts.hours = w0 >> 11;
        parts.day = w1 & 0x1F;
        parts.month = (w1 >> 5) & 0x0F;
        parts.year = (w1 >> 9) + 2000u;
        return PanelClock::SetFromParts(parts);
    }
    case 4: {
        PanelClock::Parts parts;
        const std::uint16_t w0 = m_words[0]->AsUInt16();
        const std::uint16_t w2 = m_words[2]->AsUInt16();
        parts.seconds = w0 & 0xFF;
        parts.minutes = w0 >> 8;
        // The high byte of the hours word is ignored.
        parts.hours = m_words[1]->AsUInt16() & 0xFF;
        parts.day = w2 & 0xFF;
        parts.month = w2 >> 8;
        parts.year = m_words[3]->AsUInt16();
        return PanelClock::SetFromParts(parts);
    }
    default: return false;
    }
}

bool DateTimeSourceTag::StoreLocalTime()
{
    m_data.Store(PanelClock::ToSeconds(PanelClock::Read()));
    return true;
}

bool DateTimeSourceTag::SetLocalTime()
{
    return PanelClock::SetFromParts(PanelClock::FromSeconds(m_data.Get()));
}
