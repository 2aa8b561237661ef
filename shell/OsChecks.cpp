/*
 * Start-up checks that compare the device's version text and colour depth with fixed minimums and
 * throw ShutDownError when one falls short. Both figures come from replaceable source functions
 * kept behind one mutex, with a built-in reading used when no source is set. The version path runs
 * from the raw text through a split at the first dot to a numeric comparison, so "2.9" ranks below
 * "2.28".
 */
#include "shell/OsChecks.h"

#include "utility/Exceptions.h"

#include <mutex>
#include <sys/utsname.h>
#include <utility>

namespace KTN::Core {

namespace {

std::mutex g_lock;
OsVersionSource g_osVersionSource;
ColorDepthSource g_colorDepthSource;

HwApi::Result KernelRelease(std::string& text)
{
    utsname name{};
    if (::uname(&name) != 0) {
        return HwApi::HWAPI_SystemCallFailed;
    }
    text = name.release;
    return HwApi::HWAPI_Success;
}

HwApi::Result DisplayColorDepth(uint32_t& bitsPerPixel)
{
    // Both display back-ends draw on 32-bit ARGB surfaces.
    bitsPerPixel = 32;
    return HwApi::HWAPI_Success;
}

// The decimal value of a version component; a component without digits counts 0.
unsigned ComponentValue(const std::string& text)
{
    // Stops at the first character that is not a digit: "28.3" gives 28, "15-rc1" gives 15 and
    // "v5" gives 0.
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

} // namespace

OsVersionSource SetOsVersionSource(OsVersionSource source)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // The swap happens under the lock and hands back the old source, so a caller can later restore
    // it by passing it in again.
    return std::exchange(g_osVersionSource, std::move(source));
}

ColorDepthSource SetColorDepthSource(ColorDepthSource source)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return std::exchange(g_colorDepthSource, std::move(source));
}

std::string GetOsVersionText()
{
    // The source is copied under the lock and called after its release; a source that itself calls
    // a setter would otherwise block on the mutex.
    OsVersionSource source;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        source = g_osVersionSource;
    }
    std::string text;
    const HwApi::Result result = source ? source(text) : KernelRelease(text);
    if (result != HwApi::HWAPI_Success) {
        throw ShutDownError("OS version verification error. Cannot determine OS version.");
    }
    return text;
}

bool IsOsVersionSufficient()
{
    const std::string text = GetOsVersionText();
    const auto firstDot = text.find('.');
    if (firstDot == std::string::npos) {
        // Without a dot the whole text serves as every component.
        const unsigned value = ComponentValue(text);
        // "3" passes because 3 > 2, whereas "2" fails because as a minor number it is below 28.
        return value > kRequiredOsMajor || (value == kRequiredOsMajor && value >= kRequiredOsMinor);
    }
    const unsigned major = ComponentValue(text.substr(0, firstDot));
    // The minor number decides only when the majors are equal: "5.4" passes on 5 alone.
    if (major != kRequiredOsMajor) {
        return major > kRequiredOsMajor;
    }
    const unsigned minor = ComponentValue(text.substr(firstDot + 1));
    return minor >= kRequiredOsMinor;
}

std::string GetOsVersionShort()
{
    const std::string text = GetOsVersionText();
    // Without a blank, find returns npos and substr yields the whole text.
    return text.substr(0, text.find(' '));
}

void VerifyOsVersion()
{
    if (!IsOsVersionSufficient()) {
        throw ShutDownError("The OS version running on this device is outdated (version " + GetOsVersionShort() +
                            "). Please install at least version " + std::to_string(kRequiredOsMajor) + "." +
                            std::to_string(kRequiredOsMinor) + "." + std::to_string(kRequiredOsBuild) + ".");
    }
}

void VerifyColorDepth()
{
    ColorDepthSource source;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        source = g_colorDepthSource;
    }
    // Starting from 0 means that a source reporting success without setting a depth is still
    // refused.
    uint32_t bits = 0;
    const HwApi::Result result = source ? source(bits) : DisplayColorDepth(bits);
    if (result != HwApi::HWAPI_Success || bits <= 8) {
        throw ShutDownError(
            "Display color depth validation error. The color depth of the device must be at least 16 bit.");
    }
}

} // namespace KTN::Core
