#pragma once
// Uncompressed BMP files of screen contents: BitmapWriteJob writes a screen shot band by band,
// BitmapReadJob reads such a file back for printing. Both keep the 66-byte header (file header,
// 40-byte info header and three colour masks, all little-endian), keep the pixels at offset 66
// and sum the time their file operations take; the timing goes to the log when a job ends.
// Failures are system messages 11 (writing) or 2 (reading) with the path, and a false result.
// A written file appears (atomically, replacing an older one) only when the job ends after every
// write succeeded; a failed or abandoned job leaves the old file as it was.

#include "platform/os/StopWatch.h"
#include "utility/AtomicFile.h"
#include "utility/LowLevelFile.h"

#include "utility/OperatorFileName.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BitmapWriteJob;
class BitmapReadJob;

namespace Bitmap {
// Closes the job's file and logs its file time ("Time: <ms>ms", level Info, categories
// "Bitmap::Writer" and "Bitmap::Reader") once, when the file was open.
void Writer(BitmapWriteJob& job);
void Reader(BitmapReadJob& job);
} // namespace Bitmap

// ((width * bits + 31) / 32) * 4 * |height|: the pixel bytes of a bitmap with padded rows.
uint32_t BmpImageSize(int32_t width, uint16_t bitsPerPixel, int32_t height);

class BmpHeader {
public:
    static constexpr uint32_t Size = 66;

    // The header for these dimensions: bit fields (compression 3) for 16 and 32 bits per
    // pixel, plain RGB otherwise; the masks are written for every depth.
    static BmpHeader For(int32_t width, int32_t height, uint16_t bitsPerPixel);

    uint32_t Width() const { return U32(18); }
    int32_t Height() const { return static_cast<int32_t>(U32(22)); }
    uint16_t BitCount() const { return static_cast<uint16_t>(bytes[28] | (bytes[29] << 8)); }
    uint32_t FileSize() const { return U32(2); }
    uint32_t ImageSize() const { return U32(34); }

    std::array<uint8_t, Size> bytes{};

private:
    uint32_t U32(size_t offset) const {
        return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
               (static_cast<uint32_t>(bytes[offset + 3]) << 24);
    }
};

class BitmapWriteJob {
public:
    // Fills the header and starts the stop watch; nothing is opened yet.
    BitmapWriteJob(int32_t width, int32_t height, uint16_t bitsPerPixel, KTN::Utility::FileDestination path);
    // Ends the job as Bitmap::Writer does.
    ~BitmapWriteJob();
    BitmapWriteJob(const BitmapWriteJob&) = delete;
    BitmapWriteJob& operator=(const BitmapWriteJob&) = delete;

    // Starts the file (a temporary one beside the path) and writes the header.
    bool WriteFile();
    // Appends a band of `rowCount` rows of `width` pixels (`byteCount` bytes in all), last row
    // first, each padded with zero bytes to a multiple of 4. From 32 to 24 bits per pixel the
    // fourth byte of each pixel is dropped; any other pair is written as it comes. A caller
    // that hands the bands from the bottom of the image upwards makes the usual bottom-up BMP.
    bool WriteRows(uint16_t sourceBits, uint16_t targetBits, int32_t width, int32_t rowCount, const uint8_t* rows,
                   uint32_t byteCount);

    const BmpHeader& Header() const { return m_header; }
    // The file as messages name it.
    std::string Path() const { return m_path.Shown(); }
    // The time spent in file operations so far (-1 without a high-resolution counter).
    double FileTimeMs() const;

private:
    friend void Bitmap::Writer(BitmapWriteJob& job);
    bool TimedWrite(const void* data, uint32_t count);
    bool WriteRow(const uint8_t* row, uint32_t rowBytes, uint32_t paddedBytes);
    // Puts the file in place when everything was written, else drops it; true when in place.
    bool Finish();

    std::unique_ptr<KTN::Utility::AtomicFileWriter> m_file;
    bool m_failed = false;
    KTN::Utility::FileDestination m_path;
    BmpHeader m_header;
    KTN::Utility::StopWatch m_stopWatch;
    std::vector<uint8_t> m_buffer;
};

class BitmapReadJob {
public:
    // A 24-bit header of a 0 x 0 bitmap until the file is read.
    explicit BitmapReadJob(std::string path);
    ~BitmapReadJob();
    BitmapReadJob(const BitmapReadJob&) = delete;
    BitmapReadJob& operator=(const BitmapReadJob&) = delete;

    // Opens the existing file and reads its 66 header bytes.
    bool ReadFile();
    // `count` bytes of pixel data from `position` after the header.
    bool ReadPixels(void* destination, uint32_t count, uint32_t position);

    const BmpHeader& Header() const { return m_header; }
    const std::string& Path() const { return m_path; }
    double FileTimeMs() const;

private:
    friend void Bitmap::Reader(BitmapReadJob& job);

    KTN::Utility::LowLevelFile m_file;
    std::string m_path;
    BmpHeader m_header;
    KTN::Utility::StopWatch m_stopWatch;
};
