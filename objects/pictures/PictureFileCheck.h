#pragma once
// The check before an image file is shown in a picture: its kind and size come from its first
// bytes, without decoding it. A file that is no picture the kit decodes is refused, a BMP of
// fewer than 24 bits per pixel is refused, a size beyond the kit's limits is refused before any
// decoding (all sizes in 64 bits), and the memory the decoded picture needs must fit into the
// image cache and the free memory, flushing the cache once when it does not.

#include <cstdint>
#include <string>

namespace KTN::Utility {
class ImageDataSource;
}

// What the check asks of the screen's image memory.
class PictureMemoryAbs {
public:
    virtual ~PictureMemoryAbs() = default;
    virtual uint64_t AvailableMemory() const = 0;
    virtual uint64_t ImageCacheLimit() const = 0;
    // Drops the decoded pictures nobody holds.
    virtual void FlushCaches() = 0;
    virtual void SetImageCacheLimit(uint64_t bytes) = 0;
};

// The kit's image cache and the system's free memory.
class KitPictureMemory final : public PictureMemoryAbs {
public:
    uint64_t AvailableMemory() const override;
    uint64_t ImageCacheLimit() const override;
    void FlushCaches() override;
    void SetImageCacheLimit(uint64_t bytes) override;
};

enum class PictureFileVerdict {
    Accepted,
    // Not a picture the kit decodes, one whose size its header does not give, or a BMP below 24
    // bits per pixel.
    Unsupported,
    // Beyond the kit's size limits, or more than the memory allows.
    TooLarge,
};

// Bytes a decoded picture of that size takes while it is shown (five a pixel).
uint64_t PictureBytesNeeded(uint64_t width, uint64_t height);

// `reserveBytes` is the free memory that must remain. `path` is a device path (from the project
// or an operator), placed below the device root.
PictureFileVerdict CheckPictureFile(const std::string& path, uint64_t reserveBytes, PictureMemoryAbs& memory);
// The same for a file the caller opened itself.
PictureFileVerdict CheckPictureFile(KTN::Utility::ImageDataSource& file, uint64_t reserveBytes, PictureMemoryAbs& memory);
