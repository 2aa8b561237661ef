/*
 * Turns a SystemTime into UTF-16 text by walking a picture such as "dd.MM.yyyy", with English day
 * and month names. Both public functions share the loop in Format and differ only in the field
 * writer they hand it. The writer gets a letter and its repeat count and either produces the field
 * or returns false, in which case Format copies the run unchanged; a time letter in a date picture
 * is therefore plain text.
 */
#include "platform/os/ClockFormat.h"

#include <algorithm>
#include <string>

#include "platform/os/LastError.h"

namespace Os {

namespace {

// Sunday comes first because Weekday returns 0 for it.
constexpr const char16_t* DayNames[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday",
                                        u"Thursday", u"Friday", u"Saturday"};
constexpr const char16_t* MonthNames[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                          u"July",    u"August",   u"September", u"October", u"November", u"December"};

std::u16string Number(unsigned value, size_t digits)
{
    std::u16string text;
    // The loop runs at least once, so 0 gives "0". The digit count is a minimum: 7 with two digits
    // gives "07", while 12 with one digit stays "12".
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    while (text.size() < digits) {
        text.insert(text.begin(), u'0');
    }
    return text;
}

// The weekday the calendar gives for the date (the record's own field may be stale).
unsigned Weekday(const SystemTime& time)
{
    int y = time.year;
    int m = time.month;
    static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as part of the previous year, which puts the leap day at the
    // year's end. For 1 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 =
    // 5, a Friday.
    if (m < 3) {
        y -= 1;
    }
    return static_cast<unsigned>((y + y / 4 - y / 100 + y / 400 + offsets[(m - 1) % 12] + time.day) % 7);
}

using FieldWriter = bool (*)(const SystemTime&, char16_t letter, size_t count, std::u16string& out);

bool DateField(const SystemTime& time, char16_t letter, size_t count, std::u16string& out)
{
    switch (letter) {
    case u'd':
        // One or two letters give the day number, three the short weekday name, four or more the
        // full name.
        if (count <= 2) {
            out += Number(time.day, count);
        } else {
            std::u16string_view name = DayNames[Weekday(time)];
            out += count == 3 ? name.substr(0, 3) : name;
        }
        return true;
    case u'M':
        if (count <= 2) {
            out += Number(time.month, count);
        } else {
            // The index relies on Format having checked that the month is 1 to 12.
            std::u16string_view name = MonthNames[time.month - 1];
            out += count == 3 ? name.substr(0, 3) : name;
        }
        return true;
    case u'y':
        // For 2005, "y" gives 5, "yy" gives 05, and three or more letters give 2005.
        if (count == 1) {
            out += Number(time.year % 100, 1);
        } else if (count == 2) {
            out += Number(time.year % 100, 2);
        } else {
            out += Number(time.year, 4);
        }
        return true;
    case u'g':
        // Returning true with nothing appended makes the letters vanish; false would have them
        // copied to the output.
        return true;
    default:
        return false;
    }
}

bool TimeField(const SystemTime& time, char16_t letter, size_t count, std::u16string& out)
{
    // Longer runs count as two letters, so "HHH" at nine gives "09".
    const size_t digits = std::min<size_t>(count, 2);
    switch (letter) {
    case u'h': {
        unsigned hour = time.hour % 12;
        // Hours 0 and 12 both leave a remainder of 0 and are shown as 12; hour 13 gives 1.
        out += Number(hour == 0 ? 12 : hour, digits);
        return true;
    }
    case u'H':
        out += Number(time.hour, digits);
        return true;
    case u'm':
        out += Number(time.minute, digits);
        return true;
    case u's':
        out += Number(time.second, digits);
        return true;
    case u't':
        out += time.hour < 12 ? (count == 1 ? u"A" : u"AM") : (count == 1 ? u"P" : u"PM");
        return true;
    default:
        return false;
    }
}

int Format(const SystemTime* given, std::u16string_view picture, char16_t* buffer, int bufferLength,
           FieldWriter writer)
{
    SystemTime time;
    if (given != nullptr) {
        time = *given;
    } else {
        GetLocalTime(time);
    }
    // The field writers index the name tables by these values, so the ranges are checked before a
    // writer runs, for a given time and the current one alike.
    if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour > 23 || time.minute > 59 ||
        time.second > 59) {
        SetLastError(Error::InvalidParameter);
        return 0;
    }
    std::u16string out;
    for (size_t i = 0; i < picture.size();) {
        char16_t c = picture[i];
        if (c == u'\'') {
            size_t end = i + 1;
            while (end < picture.size()) {
                // Within quotes a doubled quote yields one and a single quote ends the text:
                // 'o''clock' becomes o'clock. Without a closing quote the rest of the picture is
                // copied and the outer loop ends.
                if (picture[end] == u'\'' && end + 1 < picture.size() && picture[end + 1] == u'\'') {
                    out += u'\'';
                    end += 2;
                    continue;
                }
                if (picture[end] == u'\'') {
                    break;
                }
                out += picture[end++];
            }
            i = end + 1;
            continue;
        }
        // A run of the same character forms one field, so "dd.MM" is handled as "dd", "." and
        // "MM".
        size_t count = 1;
        while (i + count < picture.size() && picture[i + count] == c) {
            ++count;
        }
        std::u16string field;
        if (writer(time, c, count, field)) {
            out += field;
        } else {
            out.append(picture.substr(i, count));
        }
        i += count;
    }
    const int needed = static_cast<int>(out.size()) + 1;
    // The size query is answered before the buffer is looked at, so the pointer may be null when
    // the length is 0.
    if (bufferLength == 0) {
        return needed;
    }
    // The full size is known before copying, so a buffer that is too small is left unwritten
    // rather than filled in part.
    if (buffer == nullptr || bufferLength < needed) {
        SetLastError(Error::InsufficientBuffer);
        return 0;
    }
    std::copy(out.begin(), out.end(), buffer);
    buffer[out.size()] = u'\0';
    return needed;
}

} // namespace

// Locale and flags have no effect on the result; the picture alone decides the layout.
int GetDateFormat(uint32_t /*locale*/, uint32_t /*flags*/, const SystemTime* time, std::u16string_view picture,
                  char16_t* buffer, int bufferLength)
{
    return Format(time, picture, buffer, bufferLength, &DateField);
}

int GetTimeFormat(uint32_t /*locale*/, uint32_t /*flags*/, const SystemTime* time, std::u16string_view picture,
                  char16_t* buffer, int bufferLength)
{
    return Format(time, picture, buffer, bufferLength, &TimeField);
}

} // namespace Os
