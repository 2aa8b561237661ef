/*
 * Saves pixels as a BMP through a BitmapWriteJob, taken either from the screen or from a kit
 * object drawn into temporary bitmaps. Both ways store the image size in the record, call the
 * job's WriteFile and then walk the image from its bottom strip upwards. WriteStrip copies each
 * strip into a plain buffer and passes it to the job. It reads width, depths and format from the
 * record, so these have to be set before the first strip. A failed step ends the save at once.
 */
#include "rendering/BmpWriter.h"

#include "platform/kit/CGUIObject.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/eGML_Screen.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "utility/BitmapJobs.h"
#include "utility/Logging.h"
#include "utility/SystemInformation.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Rnd {

namespace {

constexpr const char* kScreenShot = "ScreenShot";
constexpr uint32_t kCopyFlags = 0x200000;

bool SupportedDepth(uint16_t depth) { return depth == 16 || depth == 24 || depth == 32; }

// A document or screen without pixels gives no file: its header would describe an empty image.
bool HasPixels(int32_t width, int32_t height, const KTN::Utility::FileDestination& path) {
    if (width > 0 && height > 0) {
        return true;
    }
    SystemMessage::PostError("Save Bitmap (BMP) of an empty image (" + std::to_string(width) + " x " +
                                 std::to_string(height) + ") is not possible: " + path.Shown(),
                             SystemMessage::Action::None);
    return false;
}

// Copies rows [top, top + rows) of source into a buffer of the record's format and hands them
// to the job.
bool WriteStrip(const BmpWriter& record, eGML_Screen& screen, const eGML_Bitmap& source, int32_t top, int32_t rows,
                BitmapWriteJob& job) {
    // Rows lie in the buffer without padding: 1920 pixels at 32 bits give a pitch of 7680 bytes,
    // and 136 such rows take 1044480 bytes.
    const int32_t pitch = record.width * (record.bufferDepth / 8);
    std::vector<uint8_t> buffer(static_cast<size_t>(pitch) * static_cast<size_t>(rows));
    // The bitmap works directly on the buffer's memory, so the copy below fills the buffer, which
    // has to outlive the bitmap.
    auto strip = screen.CreateBitmap(record.bufferFormat, record.width, rows, buffer.data(), pitch);
    if (!strip) {
        return false;
    }
    strip->Lock();
    source.CopyRect(*strip, 0, top, record.width, rows, 0, 0, kCopyFlags, 255);
    strip->Unlock();
    // The buffer's own depth: a 16-bit strip handed on as 32-bit rows would be read past its end.
    return job.WriteRows(record.bufferDepth, record.fileDepth, record.width, rows, buffer.data(),
                         static_cast<uint32_t>(buffer.size()));
}

bool LogScreenShot() { return IsLogLineEnabled(lq::Logger::Log::Info, kScreenShot); }

} // namespace

// A 24-bit file is still read through a 32-bit buffer; only a 16-bit file gets a 16-bit one. So 24
// gives file 24, buffer 32, format 2, while an unsupported 8 gives 32, 32 and 2. The other two
// initialisers read fileDepth, which works because the class declares it before them.
BmpWriter::BmpWriter(uint16_t depth)
    : fileDepth(SupportedDepth(depth) ? depth : uint16_t{32}), bufferDepth(fileDepth == 16 ? 16 : 32),
      bufferFormat(fileDepth == 16 ? 4 : 2) {}

int32_t BmpWriter::StripRows(int32_t imageWidth) {
    // Keeps zero out of the division, and keeps a negative width from turning into a huge unsigned
    // one.
    if (imageWidth <= 0) {
        return 1;
    }
    // A width of 1920 gives 262144 / 1920 = 136 rows. Above 262144 pixels the quotient is 0 and is
    // raised to 1, since strips of no rows would never bring the callers' loops to an end.
    return std::max<int32_t>(1, static_cast<int32_t>(kStripPixels / static_cast<uint32_t>(imageWidth)));
}

void BmpWriter::Write(const KTN::Utility::FileDestination& path) {
    // The field is public and can have changed since the constructor checked it.
    if (!SupportedDepth(fileDepth)) {
        SystemMessage::PostError("Save Bitmap (BMP) is supported for 16bpp or 24bpp or 32bpp only !",
                                 SystemMessage::Action::None);
        return;
    }
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    eGML_Screen* screen = gfx != nullptr ? gfx->GetScreen() : nullptr;
    if (screen == nullptr) {
        return;
    }
    width = screen->GetWidth();
    height = screen->GetHeight();
    if (!HasPixels(width, height, path)) {
        return;
    }
    BitmapWriteJob job(width, height, fileDepth, path);
    if (!job.WriteFile()) {
        return;
    }
    const int32_t stripRows = StripRows(width);
    for (int32_t remaining = height; remaining > 0;) {
        const int32_t rows = std::min(stripRows, remaining);
        // Subtracting first makes remaining the top row of this strip. With 1080 rows in strips of
        // 136 the tops are 944, 808 and so on down to 128, and the last strip takes the 128 rows
        // from 0.
        remaining -= rows;
        if (!WriteStrip(*this, *screen, *screen, remaining, rows, job)) {
            return;
        }
    }
}

namespace Renderer {

void ScreenShot(BmpWriter& record, CGfxWrap& gfx, CGUIObject& document, const std::string& name,
                const KTN::Utility::FileDestination& path) {
    // Read before any strip exists, as the base for the memory figure logged at the end.
    const uint64_t availableAtStart = KTN::Utility::GetAvailableMemory();
    eGML_Screen* screen = gfx.GetScreen();
    if (screen == nullptr) {
        return;
    }
    record.width = Fixed16::ToPixels(document.GetWidth());
    record.height = Fixed16::ToPixels(document.GetHeight());
    // Logged ahead of the size check, so the log also shows the size of a document that is then
    // refused.
    if (LogScreenShot()) {
        LogLine(lq::Logger::Log::Info, kScreenShot) << "Save " << name << " as bitmap to " << path.Shown() << "\n";
        LogLine(lq::Logger::Log::Info, kScreenShot) << "Document width: " << record.width << "\n";
        LogLine(lq::Logger::Log::Info, kScreenShot) << "Document height: " << record.height << "\n";
        LogLine(lq::Logger::Log::Info, kScreenShot) << "Available memory: " << availableAtStart << "\n";
    }
    if (!SupportedDepth(record.fileDepth) || !HasPixels(record.width, record.height, path)) {
        return;
    }
    BitmapWriteJob job(record.width, record.height, record.fileDepth, path);
    if (!job.WriteFile()) {
        return;
    }
    uint64_t largestDrop = 0;
    const int32_t stripRows = BmpWriter::StripRows(record.width);
    for (int32_t remaining = record.height; remaining > 0;) {
        const int32_t rows = std::min(stripRows, remaining);
        remaining -= rows;
        const uint32_t bitmap = gfx.CreateGUIBitmap(record.width, rows);
        const eGML_Bitmap* strip = gfx.GetGUIBitmap(bitmap);
        // The document is shifted by its own position and up by remaining rows, so that row lands
        // on row 0 of the strip bitmap. This is why WriteStrip gets 0 as top here, where Write
        // passes remaining.
        const bool written = strip != nullptr &&
                             gfx.DrawObjectToGUIBitmap(bitmap, document, -document.GetAbsRect().x1,
                                                       -document.GetAbsRect().y1 - Fixed16::FromPixels(remaining)) &&
                             WriteStrip(record, *screen, *strip, 0, rows, job);
        // Measured while the strip bitmap still exists, so its memory counts. The comparison keeps
        // the unsigned difference from wrapping when more memory is free than at the start.
        const uint64_t availableNow = KTN::Utility::GetAvailableMemory();
        if (availableAtStart > availableNow) {
            largestDrop = std::max(largestDrop, availableAtStart - availableNow);
        }
        // Deleted before the result is looked at, so a failed strip does not leave its bitmap
        // behind.
        gfx.DeleteGUIBitmap(bitmap);
        if (!written) {
            return;
        }
    }
    Bitmap::Writer(job);
    if (LogScreenShot()) {
        LogLine(lq::Logger::Log::Info, kScreenShot) << "Required memory: " << largestDrop << "\n";
    }
}

void SaveScreenshot24(const KTN::Utility::FileDestination& path) {
    BmpWriter record(24);
    record.Write(path);
}

} // namespace Renderer

} // namespace Rnd
