#pragma once
// The thirteen time formats of the trend graph's time labels and of the texts bound to a graph's
// times. Times are milliseconds since 1601-01-01 UTC, shown in local time with two-digit fields.

#include <cstdint>
#include <string>

class GraphTimeFormat {
public:
    static constexpr const char* kDefault = "hh:mm:ss";

    // "hh:mm:ss" when the text names no format.
    GraphTimeFormat() : GraphTimeFormat(kDefault) {}
    explicit GraphTimeFormat(const std::string& text);

    // The format text is one of the thirteen; an unknown text leaves the default and, when asked,
    // reports "Graph time format not found. Using hh:mm:ss instead.".
    static GraphTimeFormat FromText(const std::string& text, bool report);
    static bool IsKnown(const std::string& text);

    std::string Format(std::int64_t msSince1601) const;
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};
