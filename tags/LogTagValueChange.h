#pragma once
// Hands a change of a numeric (or bool) tag value to the user action log: one tag-change entry
// with the old and the new text, when the log is active and the tag's changes are logged.
// Runs on the changing thread after the value's lock has been released.

#include <cstdint>

class TagValue;
class UserLoggerAbs;

template <class T>
void LogTagValueChange(UserLoggerAbs* log, TagValue& value, T oldValue, T newValue);

extern template void LogTagValueChange<bool>(UserLoggerAbs*, TagValue&, bool, bool);
extern template void LogTagValueChange<std::int8_t>(UserLoggerAbs*, TagValue&, std::int8_t, std::int8_t);
extern template void LogTagValueChange<std::uint8_t>(UserLoggerAbs*, TagValue&, std::uint8_t, std::uint8_t);
extern template void LogTagValueChange<std::int16_t>(UserLoggerAbs*, TagValue&, std::int16_t, std::int16_t);
extern template void LogTagValueChange<std::uint16_t>(UserLoggerAbs*, TagValue&, std::uint16_t, std::uint16_t);
extern template void LogTagValueChange<std::int32_t>(UserLoggerAbs*, TagValue&, std::int32_t, std::int32_t);
extern template void LogTagValueChange<std::uint32_t>(UserLoggerAbs*, TagValue&, std::uint32_t, std::uint32_t);
extern template void LogTagValueChange<std::int64_t>(UserLoggerAbs*, TagValue&, std::int64_t, std::int64_t);
extern template void LogTagValueChange<std::uint64_t>(UserLoggerAbs*, TagValue&, std::uint64_t, std::uint64_t);
extern template void LogTagValueChange<float>(UserLoggerAbs*, TagValue&, float, float);
extern template void LogTagValueChange<double>(UserLoggerAbs*, TagValue&, double, double);
