/*
 * Finds an image's kind, size and colour depth from its header bytes without decoding the picture.
 * ImageFileProbe and ResolvedImageFile supply the bytes through ReadAt, which gives the whole
 * range or fails. ImageHeaderProbe detects the kind on first need and keeps it; while it is
 * Unknown, each query tries again.
 */
#include "utility/ImageHeaderProbe.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace KTN::Utility {

namespace {

// A JPEG whose frame header lies beyond this many bytes, for instance after large embedded
// metadata, gets no size.
constexpr uint32_t JpegScanLimit = 61440;

int32_t LittleEndian32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned before the shift, so the top byte does not run into the
    // sign bit of an int. The bytes 80 02 00 00 give 0x280, that is 640.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

uint32_t BigEndian32(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

uint32_t BigEndian16(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 8) | bytes[1];
}

} // namespace

ImageFileProbe::ImageFileProbe(const std::string& path)
{
    uint64_t size = 0;
    if (m_file.Open(path, StreamFile::ModeRead, StreamFile::Plain) && m_file.GetRawSize(size)) {
        // Offsets are 32 bits wide, so a larger file is treated as ending at 0xFFFFFFFF instead of
        // having its size wrap to a small number.
        m_size = static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu));
    }
}

std::unique_ptr<ImageFileProbe> ImageFileProbe::OpenInBitmapFolder(uint32_t imageNumber,
                                                                   const ProjectImageFolderAbs& project)
{
    // A probe comes back even when the file does not open; its reads then fail and the kind stays
    // Unknown.
    return std::make_unique<ImageFileProbe>(project.GetProjectDirectory() + "appl/bmp/" +
                                            project.GetImageFileName(imageNumber));
}

bool ImageFileProbe::ReadAt(uint32_t offset, void* destination, uint32_t count)
{
    // Added in 64 bits: offset 0xFFFFFFFF with count 2 would wrap to 1 in 32 bits and pass the
    // test.
    if (!m_file.IsOpen() || static_cast<uint64_t>(offset) + count > m_size) {
        return false;
    }
    uint32_t got = 0;
    return m_file.Seek(offset) && m_file.Read(destination, count, &got) && got == count;
}

ResolvedImageFile::ResolvedImageFile(const std::string& linuxPath) : m_file(linuxPath, std::ios::binary)
{
    if (m_file.seekg(0, std::ios::end)) {
        const std::streamoff size = m_file.tellg();
        m_size = size > 0 ? static_cast<uint32_t>(std::min<std::streamoff>(size, 0xFFFFFFFF)) : 0;
    }
}

bool ResolvedImageFile::ReadAt(uint32_t offset, void* destination, uint32_t count)
{
    if (!m_file.is_open() || static_cast<uint64_t>(offset) + count > m_size) {
        return false;
    }
    // A failed earlier read leaves its error state on the stream, and seekg would fail until that
    // is cleared.
    m_file.clear();
    return m_file.seekg(offset) && m_file.read(static_cast<char*>(destination), count) &&
           m_file.gcount() == static_cast<std::streamsize>(count);
}

int32_t ImageHeaderProbe::DetectKind()
{
    m_kind = Unknown;
    uint8_t head[8] = {};
    if (!m_source.ReadAt(0, head, 8)) {
        return m_kind;
    }
    static constexpr uint8_t PngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (head[0] == 'B' && head[1] == 'M') {
        m_kind = Bmp;
    } else if (std::memcmp(head, PngSignature, 8) == 0) {
        m_kind = Png;
    } else if (head[0] == 0xFF && head[1] == 0xD8) {
        m_kind = Jpeg;
    }
    return m_kind;
}

bool ImageHeaderProbe::EnsureKind()
{
    if (m_kind == Unknown) {
        DetectKind();
    }
    return m_kind != Unknown;
}

bool ImageHeaderProbe::ReadSize(int32_t& width, int32_t& height)
{
    if (!EnsureKind()) {
        return false;
    }
    switch (m_kind) {
    case Bmp: {
        uint8_t header[58] = {};
        // The header is read as 14 bytes of file header and 44 after it, so a bitmap file under 58
        // bytes fails here.
        if (!m_source.ReadAt(0, header, 14) || !m_source.ReadAt(14, header + 14, 44)) {
            return false;
        }
        width = LittleEndian32(header + 18);
        // The sign is kept: a bitmap stored from the top row down has a negative height.
        height = LittleEndian32(header + 22);
        return true;
    }
    case Png: {
        uint8_t h[4] = {};
        uint8_t w[4] = {};
        // Eight signature bytes, the chunk length and the chunk type come first, which puts the
        // width at 16 and the height at 20, both big-endian.
        if (!m_source.ReadAt(20, h, 4) || !m_source.ReadAt(16, w, 4)) {
            return false;
        }
        height = static_cast<int32_t>(BigEndian32(h));
        width = static_cast<int32_t>(BigEndian32(w));
        return true;
    }
    default:
        return ReadJpegSize(width, height);
    }
}

bool ImageHeaderProbe::ReadJpegSize(int32_t& width, int32_t& height)
{
    const uint32_t n = std::min(m_source.Size(), JpegScanLimit);
    std::vector<uint8_t> bytes(n);
    if (n == 0 || !m_source.ReadAt(0, bytes.data(), n)) {
        return false;
    }
    uint32_t position = 2;
    // The size fields reach up to position + 8, so that byte must still lie in the buffer.
    while (position + 8 < n) {
        if (bytes[position] != 0xFF) {
            ++position;
            continue;
        }
        const uint8_t marker = bytes[position + 1];
        // C0 to CF are frame headers, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditioning).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // After the marker come two length bytes and one precision byte. FF C0 00 11 08 01 E0
            // 02 80 gives height 0x1E0 = 480 and width 0x280 = 640.
            height = static_cast<int32_t>(BigEndian16(&bytes[position + 5]));
            width = static_cast<int32_t>(BigEndian16(&bytes[position + 7]));
            return true;
        }
        // The length counts its own two bytes but not the marker. A segment at 2 with length 16
        // leads to 2 + 2 + 16 = 20.
        position += 2 + BigEndian16(&bytes[position + 2]);
    }
    return false;
}

uint32_t ImageHeaderProbe::GetWidth()
{
    int32_t width = 0;
    int32_t height = 0;
    return ReadSize(width, height) ? static_cast<uint32_t>(width) : 0;
}

uint32_t ImageHeaderProbe::GetHeight()
{
    int32_t width = 0;
    int32_t height = 0;
    return ReadSize(width, height) ? static_cast<uint32_t>(height) : 0;
}

// Gives bits per pixel, without alpha for PNG truecolour; UnknownDepth when the kind is not
// recognised.
uint32_t ImageHeaderProbe::ReadHeader()
{
    if (!EnsureKind()) {
        return UnknownDepth;
    }
    switch (m_kind) {
    case Bmp: {
        uint8_t header[58] = {};
        if (!m_source.ReadAt(0, header, 14) || !m_source.ReadAt(14, header + 14, 44)) {
            return 0;
        }
        return static_cast<uint32_t>(header[28]) | (static_cast<uint32_t>(header[29]) << 8);
    }
    case Png: {
        uint8_t depthAndType[2] = {};
        if (!m_source.ReadAt(24, depthAndType, 2)) {
            return UnknownDepth;
        }
        const uint32_t depth = depthAndType[0];
        // The stored depth is per channel: 8 bits with type 6 gives 24. For a palette image it is
        // the width of the index and is returned as it is.
        switch (depthAndType[1]) {
        case 2: // truecolour
        case 6: // truecolour with alpha: the colour depth counts the three colour channels only
            return depth * 3;
        default:
            return depth;
        }
    }
    default:
        // For JPEG the depth is a fixed answer; the frame header is not read for it.
        return 24;
    }
}

} // namespace KTN::Utility
