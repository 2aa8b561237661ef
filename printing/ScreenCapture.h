#pragma once
// The page reader of a print job: the page image ("page.bmp" in the data folder, written on the
// GUI thread) read back band by band and converted to the band's pixel format. Colours are taken
// through the image's own bit-field masks, so red stays red on every target depth; a band never
// reaches beyond the image.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BitmapReadJob;

namespace KTN::Print {

// Rows of a band that holds at most 262144 pixels of a page this wide (at least one row, at most
// the page's height).
int32_t BandHeight(int32_t pageWidth, int32_t pageHeight);

// One band of the page: `rows` file rows starting at file row `firstRow` (rows are stored
// bottom-up, so the top band has the highest first row).
struct Band {
    int32_t firstRow;
    int32_t rows;
};

// The bands of a page from its top downwards; the last one holds the rest.
std::vector<Band> PlanBands(int32_t pageWidth, int32_t pageHeight);

// Bytes of one target row of `width` pixels, padded to a multiple of 4.
uint32_t TargetStride(int32_t width, uint16_t bits);

// Converts `rows` rows of a page image in `sourceBits` with the masks (red, green, blue) into
// the target: 16 bits 5-6-5 with red on top, 24 bits blue-green-red, 32 bits a little-endian
// word with red in bits 16-23. False for any other target depth.
bool ConvertRows(const uint8_t* source, uint16_t sourceBits, const uint32_t masks[3], int32_t width, int32_t rows,
                 uint16_t targetBits, uint8_t* target);

class ScreenCapture {
public:
    ScreenCapture();
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // Opens the dumped page image; false when it cannot be read.
    bool Open(const std::string& path);
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    enum class ReadResult { Read, Failed, DepthNotSupported };
    // Converted rows [firstRow, firstRow + rows) of the image; Failed when they are not all
    // inside it or cannot be read. The process's largest growth of memory while reading is
    // logged.
    ReadResult ReadPixels(int32_t firstRow, int32_t rows, uint16_t targetBits, std::vector<uint8_t>& target);
    // Ends the reader and deletes the page image.
    void Close();

private:
    std::unique_ptr<BitmapReadJob> m_reader;
    std::string m_path;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint16_t m_bits = 0;
    uint32_t m_masks[3] = {0, 0, 0};
    std::vector<uint8_t> m_rows;
    int64_t m_largestGrowth = 0;
};

} // namespace KTN::Print
