#pragma once
// The user action log's functions (0x1000-0x1005): switch the log on and off, write it out,
// write a tag's value or a free text into it, and show the current log file in a viewer.

#include "specialfunctions/FunctionCall.h"

#include <cstdint>

class TagValue;
class UserLoggerAbs;

namespace SF {

// 0x1000: parameter -1 toggles by the state value, 0 stops, any other value starts.
class StartStopLog {
public:
    explicit StartStopLog(TagValue* state) : m_state(state) {}
    std::int32_t operator()(const Call& call) const;

private:
    TagValue* m_state;
};

// 0x1001: writes out the pending lines at once.
class FlushLog {
public:
    std::int32_t operator()(const Call& call) const;
};

// 0x1002: a "<Tag Log>" line with the value of the tag of argument 1.
class ValueTagLog {
public:
    std::int32_t operator()(const Call& call) const;
};

// 0x1003: a "<Tag Log>" line with the text of the string tag of argument 1 (masked when the tag
// is sensitive).
class StringTagLog {
public:
    std::int32_t operator()(const Call& call) const;
};

// 0x1004: an "<Info>" line with argument 1's text.
class TextLog {
public:
    std::int32_t operator()(const Call& call) const;
};

// 0x1005: opens the current log file, read-only, in the program argument 1 names.
class ShowCurrentLog {
public:
    std::int32_t operator()(const Call& call) const;

    // Keeps the viewer argument 1's text names as the runtime's own, where the start finds it.
    static void KeepViewer(const std::string& viewerText);
};

} // namespace SF
