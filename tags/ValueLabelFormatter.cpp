/*
 * Turns the eight bytes of a number into label text: a rounded number with its unit, a text looked
 * up by id or list position, or a local date and time. The caller passes an untyped pointer, which
 * must address a double, or a 64-bit integer for the date formatter. Each Format call stores its
 * result in the formatter and returns a reference to it, so the next call on the same object
 * overwrites the earlier text. A factory picks the date formatter by the name of its pattern.
 */
#include "tags/ValueLabelFormatter.h"

#include "tags/RunnerTextsAbs.h"
#include "utility/SystemMessagePosters.h"
#include "tags/NumericConversion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Copying the bytes avoids any demand on the pointer's alignment. Nothing checks that they really
// hold a double.
double ReadDouble(const void* number)
{
    double value = 0.0;
    std::memcpy(&value, number, sizeof value);
    return value;
}

std::int64_t ReadInt64(const void* number)
{
    std::int64_t value = 0;
    std::memcpy(&value, number, sizeof value);
    return value;
}

// printf into a string of the size the text needs.
template <class... Args>
std::string Print(const char* format, Args... args)
{
    // The first pass only measures. The buffer then needs one more character for the terminator,
    // which the final resize removes.
    const int length = std::snprintf(nullptr, 0, format, args...);
    // Covers an encoding error, reported as a negative length, as well as an empty result.
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Turns "%%" into "%" and keeps a single "%" as it is. Pairs are taken from the left, so "%%%"
// gives "%%".
std::string UnescapePercent(const std::string& unit)
{
    std::string text;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        text.push_back(unit[i]);
        if (unit[i] == '%' && i + 1 < unit.size() && unit[i + 1] == '%') {
            ++i;
        }
    }
    return text;
}

} // namespace

NumericLabelFormatter::NumericLabelFormatter(std::int32_t layout, const std::string& unit)
    : m_layout(layout), m_unit(UnescapePercent(unit))
{
}

const std::string& NumericLabelFormatter::Format(const void* number)
{
    m_text.clear();
    // An unknown layout gives an empty label.
    if (m_layout < 0 || m_layout > 2) {
        return m_text;
    }
    // Fixes the value to five decimals first, then prints it again without trailing zeros: 0.1 +
    // 0.2 becomes "0.30000" and then "0.3".
    std::string rounded = Print("%.5f", ReadDouble(number));
    // Tiny negative numbers round to this text, and without the correction the label would read
    // "-0".
    if (rounded == "-0.00000") {
        rounded.erase(0, 1);
    }
    // Fifteen significant digits; from 1E+15 upwards the text changes to exponent form.
    const std::string value = Print("%.15G", std::strtod(rounded.c_str(), nullptr));
    switch (m_layout) {
    case 0: m_text = value; break;
    case 1: m_text = value + " " + m_unit; break;
    default: m_text = m_unit + "\n" + value; break;
    }
    return m_text;
}

const std::string& TextIdLabelFormatter::Format(const void* number)
{
    // The id arrives as a double and is brought to 32 bits before the lookup.
    m_text = RunnerTextsSlot::Get().GetText(TagConversion::Saturate<std::int32_t>(ReadDouble(number)));
    return m_text;
}

const std::string& TextListLabelFormatter::Format(const void* number)
{
    const double value = ReadDouble(number);
    m_text.clear();
    // False for NaN as well as for negative numbers, so both end with an empty text, like a
    // position past the end of the list.
    if (value >= 0.0) {
        const auto position = TagConversion::Saturate<std::uint64_t>(value);
        if (position < m_texts.size()) {
            m_text = m_texts[position];
        }
    }
    return m_text;
}

const std::string& DateTimeLabelFormatter::Format(const void* number)
{
    // Milliseconds since 1601 to seconds since 1970, then local time.
    constexpr std::int64_t secondsFrom1601To1970 = 11644473600LL;
    const std::int64_t ms = ReadInt64(number);
    // 11644473600000 ms gives 0, the start of 1970 in UTC. Milliseconds within the second are
    // dropped.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - secondsFrom1601To1970);
    std::tm local{};
    // Fails when the year does not fit the structure; the label is then empty.
    if (localtime_r(&seconds, &local) == nullptr) {
        m_text.clear();
        return m_text;
    }
    const unsigned day = static_cast<unsigned>(local.tm_mday);
    // The C library counts months from 0 and years from 1900.
    const unsigned month = static_cast<unsigned>(local.tm_mon + 1);
    const unsigned year = static_cast<unsigned>(local.tm_year + 1900);
    const unsigned year2 = year % 100;
    const unsigned hour = static_cast<unsigned>(local.tm_hour);
    const unsigned minute = static_cast<unsigned>(local.tm_min);
    const unsigned second = static_cast<unsigned>(local.tm_sec);
    // The same flag has two meanings: ":" or "." before the seconds here, "-" or "/" between the
    // parts in YearMonthDay.
    const char secondsSeparator = m_separator != 0 ? ':' : '.';
    switch (m_pattern) {
    case Pattern::HoursMinutesSeconds: m_text = Print("%02u:%02u%c%02u", hour, minute, secondsSeparator, second); break;
    case Pattern::HoursMinutes: m_text = Print("%02u:%02u", hour, minute); break;
    case Pattern::DayMonthYear2: m_text = Print("%02u.%02u.%02u", day, month, year2); break;
    case Pattern::DayMonthYear2HoursMinutes: m_text = Print("%02u.%02u.%02u %02u:%02u", day, month, year2, hour, minute); break;
    case Pattern::DayMonthYear2Time:
        m_text = Print("%02u.%02u.%02u %02u:%02u%c%02u", day, month, year2, hour, minute, secondsSeparator, second);
        break;
    case Pattern::DayMonthYear4: m_text = Print("%02u.%02u.%04u", day, month, year); break;
    case Pattern::DayMonthYear4HoursMinutes: m_text = Print("%02u.%02u.%04u %02u:%02u", day, month, year, hour, minute); break;
    case Pattern::DayMonthYear4Time:
        m_text = Print("%02u.%02u.%04u %02u:%02u%c%02u", day, month, year, hour, minute, secondsSeparator, second);
        break;
    case Pattern::YearMonthDay: {
        const char dateSeparator = m_separator != 0 ? '-' : '/';
        m_text = Print("%02u%c%02u%c%02u", year2, dateSeparator, month, dateSeparator, day);
        break;
    }
    }
    return m_text;
}

std::unique_ptr<ValueLabelFormatter> CreateTimeLabelFormatter(const std::string& name)
{
    using P = DateTimeLabelFormatter::Pattern;
    struct Known {
        const char* name;
        P pattern;
        std::uint8_t separator;
    };
    // Names that differ only in a separator share a pattern and are told apart by the flag. The
    // comparison is exact, including upper and lower case.
    static const Known known[] = {
        {"hh:mm:ss", P::HoursMinutesSeconds, 1},
        {"hh:mm.ss", P::HoursMinutesSeconds, 0},
        {"hh:mm", P::HoursMinutes, 1},
        {"DD.MM.YY", P::DayMonthYear2, 1},
        {"DD.MM.YY hh:mm", P::DayMonthYear2HoursMinutes, 1},
        {"DD.MM.YY hh:mm:ss", P::DayMonthYear2Time, 1},
        {"DD.MM.YY hh:mm.ss", P::DayMonthYear2Time, 0},
        {"DD.MM.YYYY", P::DayMonthYear4, 1},
        {"DD.MM.YYYY hh:mm", P::DayMonthYear4HoursMinutes, 1},
        {"DD.MM.YYYY hh:mm:ss", P::DayMonthYear4Time, 1},
        {"DD.MM.YYYY hh:mm.ss", P::DayMonthYear4Time, 0},
        {"YY/MM/DD", P::YearMonthDay, 0},
        {"YY-MM-DD", P::YearMonthDay, 1},
    };
    for (const Known& entry : known) {
        if (name == entry.name) {
            return std::make_unique<DateTimeLabelFormatter>(entry.pattern, entry.separator);
        }
    }
    // An unknown name is reported, but the caller still gets a working formatter and never a null
    // pointer.
    SystemMessage::PostError("Graph time format not found. Using hh:mm:ss instead.", SystemMessage::Action::None);
    return std::make_unique<DateTimeLabelFormatter>(P::HoursMinutesSeconds, 1);
}
