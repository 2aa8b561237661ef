#pragma once
// Screen shots as BMP files: the back buffer (BmpWriter::Write) or a kit object drawn strip by
// strip (Renderer::ScreenShot), read in horizontal strips of about 0x40000 pixels, lowest strip
// first, and handed to the bitmap writer job, which owns the file format (66-byte header with the
// bit-field masks, rows bottom-up) and replaces the file only once it is complete.

#include "utility/OperatorFileName.h"
#include <cstdint>
#include <string>

class CGfxWrap;
class CGUIObject;

namespace Rnd {

class BmpWriter {
public:
    static constexpr uint32_t kStripPixels = 0x40000;
    static constexpr uint16_t kSourceDepth = 32;

    // 16, 24 or 32 bits per pixel in the file; any other value means 32.
    explicit BmpWriter(uint16_t depth);

    // Saves the back buffer of the current graphics wrapper. Nothing without a screen.
    void Write(const KTN::Utility::FileDestination& path);
    // Rows per strip for an image of this width: at least one, so a very wide image still ends.
    static int32_t StripRows(int32_t width);

    int32_t width = 0;
    int32_t height = 0;
    uint16_t writerSourceDepth = kSourceDepth;
    uint16_t fileDepth = 32;
    uint16_t bufferDepth = 32;
    uint16_t bufferFormat = 2;
};

namespace Renderer {
// Saves the document (a kit object) drawn strip by strip through the wrapper's GUI bitmaps; a
// document without pixels is refused with a system message.
void ScreenShot(BmpWriter& record, CGfxWrap& gfx, CGUIObject& document, const std::string& name,
                const KTN::Utility::FileDestination& path);
// The back buffer at 24 bits per pixel.
void SaveScreenshot24(const KTN::Utility::FileDestination& path);
} // namespace Renderer

} // namespace Rnd
