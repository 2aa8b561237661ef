#pragma once
// The two device checks of start-up: the operating-system image must be recent enough (checked
// before the command line is parsed) and the display must have more than 8 bits per pixel
// (checked before anything is shown). Each failure is a ShutDownError whose text the top level
// shows.

#include "platform/hwservices/HwApi.h"

#include <cstdint>
#include <functional>
#include <string>

namespace KTN::Core {

inline constexpr unsigned kRequiredOsMajor = 2;
inline constexpr unsigned kRequiredOsMinor = 28;
inline constexpr unsigned kRequiredOsBuild = 0;

// The device's operating-system version text; throws ShutDownError "OS version verification
// error. Cannot determine OS version." when the device cannot tell it.
std::string GetOsVersionText();
bool IsOsVersionSufficient();
// The version text up to its first blank.
std::string GetOsVersionShort();
void VerifyOsVersion();
// Throws ShutDownError when the depth cannot be read or is 8 bits per pixel or fewer.
void VerifyColorDepth();

// Where the two figures come from. By default the version is the running kernel's release and
// the depth that of the display back-end (32 bits); tests and the device layer replace them.
// Each setter returns the previous source; an empty function restores the default.
using OsVersionSource = std::function<HwApi::Result(std::string& text)>;
using ColorDepthSource = std::function<HwApi::Result(uint32_t& bitsPerPixel)>;
OsVersionSource SetOsVersionSource(OsVersionSource source);
ColorDepthSource SetColorDepthSource(ColorDepthSource source);

} // namespace KTN::Core
