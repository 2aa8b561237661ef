#pragma once
// The printer device context of one print job: which device the selected printer file asks for
// (paper, orientation, colour, quality, port) and the page metrics in printer pixels after the
// margins. The device itself is a profile of the panel's printer (paper by size and orientation,
// 300 pixels per inch, 24 bits per pixel, 4 mm unprintable border); its pages become a PDF file.

#include "printing/PrinterSettings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace KTN::Print {

// What the device mode asks of the printer (the values the printer driver understands).
struct DeviceMode {
    std::string model;
    int16_t orientation = 1; // 1 portrait, 2 landscape
    int16_t paperSize = 9;   // 9 A4, 12 B4, 13 B5, 1 Letter, 5 Legal
    int16_t quality = -1;    // -1 draft, -4 high
    int16_t colour = 1;      // 1 monochrome, 2 colour
};

// What the device answers about itself (printer pixels).
struct DeviceCaps {
    int32_t bitsPerPixel = 24;
    int32_t horzRes = 0;
    int32_t vertRes = 0;
    int32_t physicalWidth = 0;
    int32_t physicalHeight = 0;
    int32_t physicalOffsetX = 0;
    int32_t physicalOffsetY = 0;
    int32_t pixelsPerInch = 300;
};

// The device of the panel's printer for a device mode: the paper in printer pixels at
// `pixelsPerInch`, with an unprintable border of `offsetMm` on every side.
struct DeviceProfile {
    int32_t pixelsPerInch = 300;
    int32_t bitsPerPixel = 24;
    int32_t offsetMm = 4;

    DeviceCaps CapsFor(const DeviceMode& mode) const;
    // The profile with what the "[Printer]" section of the device configuration changes
    // (PixelsPerInch, BitsPerPixel, OffsetMm); values out of range keep the default.
    static DeviceProfile FromDeviceConfig();
};

class PrinterDC {
public:
    static constexpr const char* Driver = "emprint.dll";
    static constexpr const char* ColourModel = "HP Color Laserjet";
    static constexpr const char* MonochromeModel = "HP Laserjet";

    // Opens a device of a model on a port; nothing when the model cannot be opened.
    using Opener = std::function<std::optional<DeviceCaps>(const DeviceMode&, const std::string& port)>;

    // Every model opens with the profile's metrics.
    static Opener ProfileOpener(DeviceProfile profile = {});

    explicit PrinterDC(Opener opener = ProfileOpener());

    // Applies the printer file's settings; false when there is no port or no model opens.
    bool Setup(const PrinterSettings& settings);

    bool IsOpen() const { return m_caps.has_value(); }
    const DeviceMode& Mode() const { return m_mode; }
    const DeviceCaps& Caps() const { return *m_caps; }
    const std::string& Port() const { return m_port; }
    // The models tried, in order (the log lines name them too).
    const std::vector<std::string>& Attempts() const { return m_attempts; }

    int32_t printableWidth = 0;
    int32_t printableHeight = 0;
    int32_t pixelsPerMm = 0;
    int32_t pixelsPerInch = 0;
    int32_t leftMargin = 0;
    int32_t topMargin = 0;
    int32_t rightMargin = 0;
    int32_t bottomMargin = 0;

private:
    bool Open(const std::string& model);
    void ApplyMargins(const PrinterSettings& settings);

    Opener m_opener;
    DeviceMode m_mode;
    std::string m_port;
    std::optional<DeviceCaps> m_caps;
    std::vector<std::string> m_attempts;
};

} // namespace KTN::Print
