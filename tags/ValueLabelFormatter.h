#pragma once
// Label texts for the division marks of trend scales and time axes: a plain number with its
// unit, the text of a text number or of a list position, or a local date and time. A formatter
// is bound to no tag; it receives the number with each call.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ValueLabelFormatter {
public:
    virtual ~ValueLabelFormatter() = default;
    // number points to an 8-byte number: a double, or for the date and time formatters a time
    // stamp in milliseconds since 1 January 1601 UTC (signed 64-bit). The reference stays valid
    // until the next Format on this object.
    virtual const std::string& Format(const void* number) = 0;

    const std::string& FormatValue(double value) { return Format(&value); }
    const std::string& FormatTime(std::int64_t millisecondsSince1601) { return Format(&millisecondsSince1601); }

protected:
    std::string m_text;
};

// The value rounded to five decimals and printed with 15 significant digits, with its unit:
// layout 0 value only, 1 value, a blank and the unit, 2 the unit above the value; any other
// layout gives empty labels. The unit is text, never a format; "%%" in it stands for one "%".
class NumericLabelFormatter : public ValueLabelFormatter {
public:
    NumericLabelFormatter(std::int32_t layout, const std::string& unit);
    const std::string& Format(const void* number) override;

private:
    std::int32_t m_layout;
    std::string m_unit;
};

// The text of the text number given by the value (fraction dropped), from the GUI runner's
// first text table.
class TextIdLabelFormatter : public ValueLabelFormatter {
public:
    const std::string& Format(const void* number) override;
};

// The entry of a list of texts (owned by the scale) at the position given by the value
// (fraction dropped); empty when the position is not in the list.
class TextListLabelFormatter : public ValueLabelFormatter {
public:
    explicit TextListLabelFormatter(const std::vector<std::string>& texts) : m_texts(texts) {}
    const std::string& Format(const void* number) override;

private:
    const std::vector<std::string>& m_texts;
};

// A label type the scale does not know: always empty.
class PlainLabelFormatter : public ValueLabelFormatter {
public:
    const std::string& Format(const void*) override { return m_text; }
};

// The local date and time of a time stamp by one of the axis' fixed patterns.
class DateTimeLabelFormatter : public ValueLabelFormatter {
public:
    enum class Pattern {
        HoursMinutesSeconds,         // "hh:mm:ss" (separator 1) and "hh:mm.ss" (0)
        HoursMinutes,                // "hh:mm"
        DayMonthYear2,               // "DD.MM.YY"
        DayMonthYear2HoursMinutes,   // "DD.MM.YY hh:mm"
        DayMonthYear2Time,           // "DD.MM.YY hh:mm:ss" (1) and "DD.MM.YY hh:mm.ss" (0)
        DayMonthYear4,               // "DD.MM.YYYY"
        DayMonthYear4HoursMinutes,   // "DD.MM.YYYY hh:mm"
        DayMonthYear4Time,           // "DD.MM.YYYY hh:mm:ss" (1) and "DD.MM.YYYY hh:mm.ss" (0)
        YearMonthDay,                // "YY-MM-DD" (1) and "YY/MM/DD" (0)
    };

    explicit DateTimeLabelFormatter(Pattern pattern, std::uint8_t separator = 1) : m_pattern(pattern), m_separator(separator) {}
    const std::string& Format(const void* number) override;

private:
    Pattern m_pattern;
    std::uint8_t m_separator;
};

// The formatter of a time axis' format name. A name that is none of the known ones posts the
// error system message "Graph time format not found. Using hh:mm:ss instead." and gives the
// "hh:mm:ss" formatter.
std::unique_ptr<ValueLabelFormatter> CreateTimeLabelFormatter(const std::string& formatName);
