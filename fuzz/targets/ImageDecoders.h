#pragma once
// The picture decoders' common check: a decoded picture has the size it claims.

#include "fuzz/FuzzTarget.h"
#include "platform/kit/image/KitImageDecoder.h"

namespace Fuzz {

template <typename Decoder>
void DecodePicture(Decoder decode, const uint8_t* data, size_t size)
{
    try {
        const KitDecodedImage image = decode(data, size);
        Check(image.width > 0 && image.height > 0, "a decoded picture has pixels");
        Check(image.width <= KitImageDecoder::kMaxSide && image.height <= KitImageDecoder::kMaxSide,
              "a decoded picture keeps the side limit");
        Check(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height),
              "a decoded picture holds width x height pixels");
    } catch (const KitImageError&) {
        // Refused with its reason: what the image loader reports.
    }
}

} // namespace Fuzz
