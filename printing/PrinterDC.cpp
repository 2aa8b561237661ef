/*
 * Turns a printer file's settings into an opened device and the page metrics in printer pixels.
 * Setup fills the device mode and the port, tries one or two models through the opener, and
 * derives margins and printable area from the capabilities the opener returns. The profile opener
 * computes those capabilities from paper size, resolution and border alone. Setup must return true
 * before Caps() is read, because Caps() dereferences an optional that only a successful open
 * fills.
 */
#include "printing/PrinterDC.h"

#include "platform/os/DeviceConfig.h"
#include "utility/Logging.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace KTN::Print {

namespace {

struct PaperMm {
    double width;
    double height;
};

// Sizes are portrait, in millimetres; CapsFor swaps them for landscape. Code 5 and any code not
// listed share the default size.
PaperMm PaperOf(int16_t paperSize)
{
    switch (paperSize) {
    case 9:
        return {210.0, 297.0};
    case 12:
        return {257.0, 364.0};
    case 13:
        return {182.0, 257.0};
    case 1:
        return {215.9, 279.4};
    default:
        return {215.9, 355.6};
    }
}

// A setting the file does not give reads as 0 and so selects 9; values outside 0 to 3, negative
// ones included, select 5.
int16_t PaperSizeOf(int32_t setting)
{
    switch (setting) {
    case 0:
        return 9;
    case 1:
        return 12;
    case 2:
        return 13;
    case 3:
        return 1;
    default:
        return 5;
    }
}

// Truncates to whole pixels: 210 mm at 300 pixels per inch is 2480.3, giving 2480.
int32_t MmToPixels(double mm, int32_t ppi)
{
    return static_cast<int32_t>(mm * ppi / 25.4);
}

int32_t Positive(int32_t value)
{
    return value > 0 ? value : 0;
}

} // namespace

// With paper size 9 in portrait and the default profile, the paper is 2480 x 3507 pixels and the 4
// mm border 47, which leaves 2386 x 3413 printable.
DeviceCaps DeviceProfile::CapsFor(const DeviceMode& mode) const
{
    PaperMm paper = PaperOf(mode.paperSize);
    if (mode.orientation == 2) {
        std::swap(paper.width, paper.height);
    }
    DeviceCaps caps;
    caps.bitsPerPixel = bitsPerPixel;
    caps.pixelsPerInch = pixelsPerInch;
    caps.physicalWidth = MmToPixels(paper.width, pixelsPerInch);
    caps.physicalHeight = MmToPixels(paper.height, pixelsPerInch);
    caps.physicalOffsetX = MmToPixels(offsetMm, pixelsPerInch);
    caps.physicalOffsetY = caps.physicalOffsetX;
    caps.horzRes = caps.physicalWidth - 2 * caps.physicalOffsetX;
    caps.vertRes = caps.physicalHeight - 2 * caps.physicalOffsetY;
    return caps;
}

DeviceProfile DeviceProfile::FromDeviceConfig()
{
    DeviceProfile profile;
    const Os::DeviceConfig& config = Os::DeviceConfig::Instance();
    // A missing key or a value out of range leaves the target as it was. Text without digits
    // parses as 0, which only a range starting at 0 accepts.
    auto read = [&config](const char* key, int32_t low, int32_t high, int32_t& target) {
        if (const auto text = config.Find("Printer", key)) {
            const int32_t value = ParsePrinterNumber(*text);
            if (value >= low && value <= high) {
                target = value;
            }
        }
    };
    read("PixelsPerInch", 72, 1200, profile.pixelsPerInch);
    read("BitsPerPixel", 16, 32, profile.bitsPerPixel);
    read("OffsetMm", 0, 20, profile.offsetMm);
    return profile;
}

PrinterDC::Opener PrinterDC::ProfileOpener(DeviceProfile profile)
{
    // The profile is captured by value, so the opener stays valid after the caller's copy is gone.
    // The port plays no part, and this opener always succeeds.
    return [profile](const DeviceMode& mode, const std::string&) -> std::optional<DeviceCaps> {
        return profile.CapsFor(mode);
    };
}

PrinterDC::PrinterDC(Opener opener) : m_opener(std::move(opener)) {}

bool PrinterDC::Open(const std::string& model)
{
    m_mode.model = model;
    m_attempts.push_back(model);
    // An empty opener counts as a model that cannot be opened. A failed attempt also clears the
    // capabilities of an earlier one.
    m_caps = m_opener ? m_opener(m_mode, m_port) : std::nullopt;
    if (IsLogLineEnabled(lq::Logger::Log::Info, "PrinterDC")) {
        LogLine(lq::Logger::Log::Info, "PrinterDC") << Driver << " " << model << " " << m_port << "\n";
    }
    return m_caps.has_value();
}

bool PrinterDC::Setup(const PrinterSettings& settings)
{
    m_mode.orientation = settings.Number(Orientation) == 0 ? 1 : 2;
    m_mode.paperSize = PaperSizeOf(settings.Number(PaperSize));
    m_mode.quality = settings.Number(Quality) == 0 ? -1 : -4;
    m_mode.colour = settings.Number(Colour) == 0 ? 1 : 2;

    m_port = settings.Text(PortText);
    // The replacement happens before opening, so the opener, the log line and the later queue
    // lookup through Port() all see the new name.
    if (m_port == "USB:") {
        m_port = "LPT1:";
    }
    if (m_port.empty()) {
        return false;
    }
    // The colour model is tried only when the setting is exactly 1; if it does not open, the
    // monochrome model is the fallback.
    if (!(settings.Number(Colour) == 1 && Open(ColourModel)) && !Open(MonochromeModel)) {
        return false;
    }
    const DeviceCaps& caps = *m_caps;
    pixelsPerInch = caps.pixelsPerInch;
    // Integer division: 300 pixels per inch gives 3000 / 254 = 11 pixels per millimetre. Margins
    // and the job's print width limit are both measured with this rounded value.
    pixelsPerMm = pixelsPerInch * 10 / 254;
    if (IsLogLineEnabled(lq::Logger::Log::Info, "PrinterDC")) {
        LogLine(lq::Logger::Log::Info, "PrinterDC")
            << caps.horzRes << "px " << caps.vertRes << "px " << caps.bitsPerPixel << "bits/px " << pixelsPerInch
            << "px/inch " << pixelsPerMm << "px/mm \n";
    }
    ApplyMargins(settings);
    return true;
}

void PrinterDC::ApplyMargins(const PrinterSettings& settings)
{
    const DeviceCaps& caps = *m_caps;
    const int64_t ppmm = pixelsPerMm;
    // Margins count from the paper's edge, so the border the device cannot print is taken off: 10
    // mm is 110 - 47 = 63 pixels, while 3 mm is 33 - 47 and becomes 0. The 64-bit product is
    // clamped before narrowing, so a huge setting cannot overflow.
    auto margin = [ppmm](int32_t mm, int64_t edge) {
        return Positive(static_cast<int32_t>(std::clamp<int64_t>(mm * ppmm - edge, -1, INT32_MAX)));
    };
    leftMargin = margin(settings.Number(LeftMargin), caps.physicalOffsetX);
    topMargin = margin(settings.Number(TopMargin), caps.physicalOffsetY);
    // The far border is what remains of the paper after the near border and the printable width:
    // 2480 - 2386 - 47 = 47.
    rightMargin = margin(settings.Number(RightMargin),
                         static_cast<int64_t>(caps.physicalWidth) - caps.horzRes - caps.physicalOffsetX);
    bottomMargin = margin(settings.Number(BottomMargin),
                          static_cast<int64_t>(caps.physicalHeight) - caps.vertRes - caps.physicalOffsetY);
    // Left and right margins that together exceed the width are both dropped, not shortened; the
    // vertical pair is judged separately below. The sum is 64-bit because each margin may be as
    // large as INT32_MAX.
    if (static_cast<int64_t>(caps.horzRes) < static_cast<int64_t>(leftMargin) + rightMargin) {
        leftMargin = rightMargin = 0;
    }
    if (static_cast<int64_t>(caps.vertRes) < static_cast<int64_t>(topMargin) + bottomMargin) {
        topMargin = bottomMargin = 0;
    }
    printableWidth = caps.horzRes - rightMargin - leftMargin;
    printableHeight = caps.vertRes - bottomMargin - topMargin;
}

} // namespace KTN::Print
