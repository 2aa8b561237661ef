#pragma once
// Pixel size and colour depth of a BMP, PNG or JPEG picture from its first bytes, without
// decoding it: the image cache sizes itself from them and the picture objects check the memory
// an image will need.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "utility/StreamFile.h"

namespace KTN::Utility {

// A source of bytes at offsets.
class ImageDataSource {
public:
    virtual ~ImageDataSource() = default;
    // All `count` bytes at `offset`; false when they are not all there.
    virtual bool ReadAt(uint32_t offset, void* destination, uint32_t count) = 0;
    uint32_t Size() const { return m_size; }

protected:
    uint32_t m_size = 0;
};

// Where the project keeps its pictures; the project root provides it.
class ProjectImageFolderAbs {
public:
    virtual ~ProjectImageFolderAbs() = default;
    virtual std::string GetProjectDirectory() const = 0;
    // The file name of a project image; "" for an unknown number.
    virtual std::string GetImageFileName(uint32_t imageNumber) const = 0;
};

// A picture file named by the project or an operator: a device path, placed below the device root.
class ImageFileProbe : public ImageDataSource {
public:
    explicit ImageFileProbe(const std::string& path);
    // project directory + "appl/bmp/" + the image's file name.
    static std::unique_ptr<ImageFileProbe> OpenInBitmapFolder(uint32_t imageNumber, const ProjectImageFolderAbs& project);

    bool ReadAt(uint32_t offset, void* destination, uint32_t count) override;

private:
    StreamFile m_file;
};

// A picture file the runtime wrote itself and named by its Linux path (the webcam's picture in
// the private folder of temporary images): read where it is, never placed below the device root.
// Never give it a name from the project or an operator.
class ResolvedImageFile : public ImageDataSource {
public:
    explicit ResolvedImageFile(const std::string& linuxPath);

    bool ReadAt(uint32_t offset, void* destination, uint32_t count) override;

private:
    std::ifstream m_file;
};

class ImageHeaderProbe {
public:
    static constexpr int32_t Bmp = 0;
    static constexpr int32_t Png = 1;
    static constexpr int32_t Jpeg = 2;
    static constexpr int32_t Unknown = 3;
    static constexpr uint32_t UnknownDepth = 0xFFFFFFFFu;

    explicit ImageHeaderProbe(ImageDataSource& source) : m_source(source) {}

    int32_t DetectKind();
    // Width and height; a top-down BMP keeps its negative height.
    bool ReadSize(int32_t& width, int32_t& height);
    uint32_t GetWidth();
    uint32_t GetHeight();
    // Bits per pixel; UnknownDepth when the kind is unknown (0 for an unreadable BMP header).
    uint32_t ReadHeader();
    int32_t Kind() const { return m_kind; }

private:
    bool EnsureKind();
    bool ReadJpegSize(int32_t& width, int32_t& height);

    ImageDataSource& m_source;
    int32_t m_kind = Unknown;
};

} // namespace KTN::Utility
