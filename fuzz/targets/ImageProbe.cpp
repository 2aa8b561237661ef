// The picture header probe (kind, size, colour depth from the first bytes) that sizes the image
// cache, on arbitrary bytes as the picture file's contents.

#include "fuzz/FuzzTarget.h"
#include "utility/ImageHeaderProbe.h"

#include <algorithm>
#include <cstring>

namespace {

class MemoryImage final : public KTN::Utility::ImageDataSource {
public:
    MemoryImage(const uint8_t* data, size_t size) : m_data(data)
    {
        m_size = static_cast<uint32_t>(std::min<size_t>(size, 0xFFFFFFFFu));
    }
    bool ReadAt(uint32_t offset, void* destination, uint32_t count) override
    {
        if (static_cast<uint64_t>(offset) + count > m_size) {
            return false;
        }
        if (count != 0) {
            std::memcpy(destination, m_data + offset, count);
        }
        return true;
    }

private:
    const uint8_t* m_data;
};

} // namespace

HMI_FUZZ_TARGET(image_probe)
{
    using KTN::Utility::ImageHeaderProbe;
    {
        MemoryImage source(data, size);
        ImageHeaderProbe probe(source);
        const int32_t kind = probe.DetectKind();
        Fuzz::Check(kind >= ImageHeaderProbe::Bmp && kind <= ImageHeaderProbe::Unknown, "a known kind answer");
        int32_t width = 0;
        int32_t height = 0;
        probe.ReadSize(width, height);
        probe.ReadHeader();
    }
    // The picture objects ask in this order, each on a fresh probe.
    MemoryImage source(data, size);
    ImageHeaderProbe probe(source);
    probe.GetWidth();
    probe.GetHeight();
    probe.ReadHeader();
}
