#pragma once
// The system's locale formatter for dates and times, in its picture syntax, for the user's
// default locale (English names):
//   date: d dd ddd dddd  M MM MMM MMMM  y yy yyyy  (g and gg give nothing)
//   time: h hh (12-hour)  H HH  m mm  s ss  t tt (A / AM, P / PM)
// Text in single quotes is copied ('' is a quote); other characters are copied as they are.

#include <cstdint>
#include <string_view>

#include "platform/os/Clock.h"

namespace Os {

inline constexpr uint32_t LocaleUserDefault = 0x400;

// Formats `time` (null: the device's current local time) into the buffer. Returns the units
// written including the terminating zero; 0 on failure (last error 122 when the buffer is too
// small, 87 for an invalid time). A buffer length of 0 asks for the size needed.
int GetDateFormat(uint32_t locale, uint32_t flags, const SystemTime* time, std::u16string_view picture,
                  char16_t* buffer, int bufferLength);
int GetTimeFormat(uint32_t locale, uint32_t flags, const SystemTime* time, std::u16string_view picture,
                  char16_t* buffer, int bufferLength);

} // namespace Os
