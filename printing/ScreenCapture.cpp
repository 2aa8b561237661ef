/*
 * Reads a page image back in bands and converts its pixels to the depth a caller wants. Open takes
 * size, depth and colour masks from the bitmap header, and ReadPixels uses them for each band, so
 * Open must succeed first. PlanBands supplies the row ranges, counted in the file's bottom-up
 * order. Close ends the reader and deletes the image, and it also runs on destruction and at the
 * start of Open.
 */
#include "printing/ScreenCapture.h"

#include "utility/AtomicFile.h"
#include "utility/BitmapJobs.h"
#include "utility/Logging.h"
#include "utility/SystemInformation.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace KTN::Print {

namespace {

constexpr int32_t kBandPixels = 262144;

// One colour's bit field, widened to 8 bits. The members are initialised in declaration order, and
// max needs shift, so mask, shift and max must stay in this order. A zero mask gets shift 0,
// because countr_zero would give 32, too far to shift a 32-bit value.
struct Channel {
    uint32_t mask;
    int shift;
    uint32_t max;

    explicit Channel(uint32_t m)
        : mask(m), shift(m == 0 ? 0 : std::countr_zero(m)), max(m == 0 ? 0 : (m >> shift))
    {
    }
    // Scales the field so that its largest value becomes 255, rounding down: in a 5-bit field 31
    // gives 255 and 16 gives 16 * 255 / 31 = 131. A colour without a mask reads as 0.
    uint8_t Expand(uint32_t pixel) const
    {
        return max == 0 ? 0 : static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
    }
};

// Assembles the pixel byte by byte, so 3-byte pixels and unaligned addresses work the same on any
// host.
uint32_t ReadLittle(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

// The top byte is made unsigned before its shift, since a value of 0x80 or more would not fit a
// signed int.
uint32_t Mask(const BmpHeader& header, size_t offset)
{
    const auto& b = header.bytes;
    return b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) | (static_cast<uint32_t>(b[offset + 3]) << 24);
}

} // namespace

int32_t BandHeight(int32_t pageWidth, int32_t pageHeight)
{
    if (pageWidth <= 0 || pageHeight <= 0) {
        return 0;
    }
    // A page 1000 pixels wide gets 262144 / 1000 = 262 rows. The lower bound of 1 covers pages
    // wider than the pixel limit, where the division gives 0.
    return std::max(1, std::min(kBandPixels / pageWidth, pageHeight));
}

std::vector<Band> PlanBands(int32_t pageWidth, int32_t pageHeight)
{
    std::vector<Band> bands;
    const int32_t h = BandHeight(pageWidth, pageHeight);
    if (h == 0) {
        return bands;
    }
    // Counts down from the page's top: 1000 x 600 pixels give the bands {338, 262}, {76, 262} and
    // {0, 76}.
    for (int32_t remaining = pageHeight; remaining > 0;) {
        const int32_t rows = std::min(h, remaining);
        remaining -= rows;
        bands.push_back({remaining, rows});
    }
    return bands;
}

uint32_t TargetStride(int32_t width, uint16_t bits)
{
    // Rounds up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, which take 4 words or 16
    // bytes.
    return ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
}

bool ConvertRows(const uint8_t* source, uint16_t sourceBits, const uint32_t masks[3], int32_t width, int32_t rows,
                 uint16_t targetBits, uint8_t* target)
{
    if (targetBits != 16 && targetBits != 24 && targetBits != 32) {
        return false;
    }
    const int sourceBytes = sourceBits / 8;
    uint32_t m[3] = {masks[0], masks[1], masks[2]};
    // Masks passed with a 24-bit source are ignored, because Open reads them from fixed header
    // places that need not hold masks at that depth.
    if (sourceBits == 24 || (m[0] | m[1] | m[2]) == 0) {
        // A file without masks is plain RGB: 5-5-5 at 16 bits, blue-green-red bytes above.
        if (sourceBits == 16) {
            m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
        } else {
            m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF;
        }
    }
    const Channel red(m[0]), green(m[1]), blue(m[2]);
    const uint32_t sourceStride = TargetStride(width, sourceBits);
    const uint32_t targetStride = TargetStride(width, targetBits);
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* in = source + static_cast<size_t>(row) * sourceStride;
        uint8_t* out = target + static_cast<size_t>(row) * targetStride;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = ReadLittle(in + static_cast<size_t>(x) * sourceBytes, sourceBytes);
            const uint8_t r = red.Expand(pixel), g = green.Expand(pixel), b = blue.Expand(pixel);
            if (targetBits == 16) {
                // Drops the low bits of each colour: red 255, green 128, blue 0 give 0xFC00,
                // stored as the bytes 00 FC.
                const uint16_t word = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                out[2 * x] = static_cast<uint8_t>(word & 0xFF);
                out[2 * x + 1] = static_cast<uint8_t>(word >> 8);
            } else {
                uint8_t* p = out + static_cast<size_t>(x) * (targetBits / 8);
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
        }
    }
    return true;
}

ScreenCapture::ScreenCapture() = default;
ScreenCapture::~ScreenCapture()
{
    Close();
}

bool ScreenCapture::Open(const std::string& path)
{
    // This deletes the image of an earlier Open, so a new image under the same path has to be
    // written after Close, not before it.
    Close();
    m_path = path;
    m_reader = std::make_unique<BitmapReadJob>(path);
    if (!m_reader->ReadFile()) {
        return false;
    }
    const BmpHeader& header = m_reader->Header();
    m_width = static_cast<int32_t>(header.Width());
    m_height = header.Height();
    m_bits = header.BitCount();
    // The masks follow the 14-byte file header and the 40-byte info header, in the order red,
    // green, blue.
    m_masks[0] = Mask(header, 54);
    m_masks[1] = Mask(header, 58);
    m_masks[2] = Mask(header, 62);
    // A negative height, BMP's sign for top-down rows, is refused, as bands rely on bottom-up
    // rows.
    const bool usable = m_width > 0 && m_width <= 0x8000 && m_height > 0 && m_height <= 0x8000 &&
                        (m_bits == 16 || m_bits == 24 || m_bits == 32);
    if (!usable) {
        // With a height of 0, ReadPixels refuses every range. The reader stays, so that Close
        // still deletes the file.
        m_width = m_height = 0;
    }
    return usable;
}

ScreenCapture::ReadResult ScreenCapture::ReadPixels(int32_t firstRow, int32_t rows, uint16_t targetBits,
                                                   std::vector<uint8_t>& target)
{
    if (targetBits != 16 && targetBits != 24 && targetBits != 32) {
        return ReadResult::DepthNotSupported;
    }
    // Subtracting rows from the height, instead of adding them to firstRow, keeps the test free of
    // overflow.
    if (!m_reader || rows <= 0 || firstRow < 0 || firstRow > m_height - rows) {
        return ReadResult::Failed;
    }
    const int64_t before = Utility::GetCurrentProcessInfo();
    const uint32_t stride = TargetStride(m_width, m_bits);
    m_rows.resize(static_cast<size_t>(stride) * rows);
    // The byte offset fits 32 bits: a row has at most 32768 * 4 bytes and firstRow is below 32768.
    if (!m_reader->ReadPixels(m_rows.data(), static_cast<uint32_t>(m_rows.size()), stride * firstRow)) {
        return ReadResult::Failed;
    }
    target.resize(static_cast<size_t>(TargetStride(m_width, targetBits)) * rows);
    const int64_t growth = static_cast<int64_t>(Utility::GetCurrentProcessInfo()) - before;
    // The maximum is kept across images, so a line is logged only when a band exceeds all earlier
    // ones.
    if (growth > m_largestGrowth) {
        m_largestGrowth = growth;
        if (IsLogLineEnabled(lq::Logger::Log::Info, "ReadPixels")) {
            LogLine(lq::Logger::Log::Info, "ReadPixels") << "Required Memory: " << growth << "\n";
        }
    }
    return ConvertRows(m_rows.data(), m_bits, m_masks, m_width, rows, targetBits, target.data()) ? ReadResult::Read
                                                                                                  : ReadResult::Failed;
}

void ScreenCapture::Close()
{
    // Only a path that was opened is deleted, which makes a second Close do nothing. The reader
    // ends before its file is removed.
    const bool hadReader = m_reader != nullptr;
    m_reader.reset();
    if (hadReader && !m_path.empty()) {
        try {
            std::remove(Utility::DeviceFileLocation(m_path).c_str());
        } catch (const std::exception&) {
            // A path the device cannot hold was never written either.
        }
    }
    m_path.clear();
    m_width = m_height = 0;
}

} // namespace KTN::Print
