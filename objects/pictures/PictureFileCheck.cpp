/*
 * Decides from a picture file's header and the memory at hand whether the file can be shown,
 * without decoding it. ProbePictureFile gathers format, size and colour depth. CheckPictureFile
 * then tests format, kit limits and memory in that order, so only sizes within the limits reach
 * the byte calculation. Memory is asked through the interface passed in, which KitPictureMemory
 * answers from the system and the kit's caches. The check can have effects: it can flush the
 * caches and change the image cache limit.
 */
#include "objects/pictures/PictureFileCheck.h"

#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/image/CGUIImageCache.h"
#include "platform/kit/image/KitImageDecoder.h"
#include "utility/ImageHeaderProbe.h"
#include "utility/SystemInformation.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The defaults stand for an unreadable file: CheckPictureFile refuses an unknown kind or a size of
// 0.
struct PictureFileFacts {
    KitImageDecoder::Kind kind = KitImageDecoder::Kind::Unknown;
    uint32_t bitsPerPixel = 0;
    int64_t width = 0;
    int64_t height = 0;
};

PictureFileFacts ProbePictureFile(KTN::Utility::ImageDataSource& file)
{
    PictureFileFacts facts;
    uint8_t head[10] = {};
    const uint32_t headSize = std::min<uint32_t>(sizeof head, file.Size());
    if (headSize == 0 || !file.ReadAt(0, head, headSize)) {
        return facts;
    }
    facts.kind = KitImageDecoder::Sniff(head, headSize);
    if (facts.kind == KitImageDecoder::Kind::Gif) {
        // The logical screen size, as the decoder takes it.
        if (headSize >= 10) {
            // Low byte first: 0x40 0x01 is 320. A GIF cut off before byte 10 keeps size 0 and is
            // refused.
            facts.width = head[6] | (head[7] << 8);
            facts.height = head[8] | (head[9] << 8);
        }
        facts.bitsPerPixel = 8;
        return facts;
    }
    if (facts.kind == KitImageDecoder::Kind::Unknown) {
        return facts;
    }
    KTN::Utility::ImageHeaderProbe probe(file);
    int32_t width = 0;
    int32_t height = 0;
    if (probe.ReadSize(width, height)) {
        // A top-down BMP keeps its height negative.
        facts.width = std::llabs(int64_t{width});
        // Widened to 64 bits first, because the smallest 32-bit value has no positive counterpart
        // in 32 bits.
        facts.height = std::llabs(int64_t{height});
    }
    facts.bitsPerPixel = probe.ReadHeader();
    return facts;
}

bool PictureWithinKitLimits(int64_t width, int64_t height)
{
    try {
        // The kit reports a size beyond its limits by an exception, which becomes a plain false
        // here.
        KitImageDecoder::CheckDimensions("", width, height);
        return true;
    } catch (const KitImageError&) {
        return false;
    }
}

} // namespace

uint64_t KitPictureMemory::AvailableMemory() const
{
    return KTN::Utility::GetAvailableMemory();
}

uint64_t KitPictureMemory::ImageCacheLimit() const
{
    const CGUIImageCache* cache = CGUIImageCache::GetInstance();
    // No cache counts as a limit of 0, so no picture passes the first memory test then.
    return cache != nullptr ? cache->GetSize() : 0;
}

void KitPictureMemory::FlushCaches()
{
    CGUIResourceManager::GetInstance().FlushCaches();
}

void KitPictureMemory::SetImageCacheLimit(uint64_t bytes)
{
    if (CGUIImageCache* cache = CGUIImageCache::GetInstance()) {
        cache->SetSize(static_cast<size_t>(bytes));
    }
}

uint64_t PictureBytesNeeded(uint64_t width, uint64_t height)
{
    // Five bytes are reckoned for each pixel: 1000 x 800 needs 4,000,000.
    return width * height * 5;
}

PictureFileVerdict CheckPictureFile(const std::string& path, uint64_t reserveBytes, PictureMemoryAbs& memory)
{
    KTN::Utility::ImageFileProbe file(path);
    return CheckPictureFile(file, reserveBytes, memory);
}

PictureFileVerdict CheckPictureFile(KTN::Utility::ImageDataSource& file, uint64_t reserveBytes, PictureMemoryAbs& memory)
{
    const PictureFileFacts facts = ProbePictureFile(file);
    // A picture whose size cannot be read from its header is damaged, not too large.
    if (facts.kind == KitImageDecoder::Kind::Unknown ||
        (facts.kind == KitImageDecoder::Kind::Bmp && facts.bitsPerPixel < 24) || facts.width <= 0 ||
        facts.height <= 0) {
        // The depth matters for BMP only, where less than 24 bits is refused.
        return PictureFileVerdict::Unsupported;
    }
    if (!PictureWithinKitLimits(facts.width, facts.height)) {
        return PictureFileVerdict::TooLarge;
    }
    // Within the kit's limits the product stays far below 2^64.
    const uint64_t needed = PictureBytesNeeded(static_cast<uint64_t>(facts.width), static_cast<uint64_t>(facts.height));
    const uint64_t budget = memory.ImageCacheLimit();
    // The quick way changes nothing: the picture fits the present cache limit and leaves more than
    // the reserve free.
    if (needed <= budget && memory.AvailableMemory() > reserveBytes + needed) {
        return PictureFileVerdict::Accepted;
    }
    memory.FlushCaches();
    // A quarter of the old limit is added as room for other images. With a limit of 40 MB, a
    // reserve of 10 and a need of 48, more than 68 MB must be free, and the new limit is 58. A
    // need of 20 would lower it to 30.
    if (memory.AvailableMemory() > reserveBytes + needed + budget / 4) {
        memory.SetImageCacheLimit(needed + budget / 4);
        return PictureFileVerdict::Accepted;
    }
    // The caches stay flushed after a refusal, but the limit is unchanged.
    return PictureFileVerdict::TooLarge;
}
