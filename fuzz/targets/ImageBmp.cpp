// Our own BMP decoder on arbitrary bytes, and the header peek the image cache uses.

#include "fuzz/targets/ImageDecoders.h"
#include "platform/kit/image/BmpCodec.h"

HMI_FUZZ_TARGET(image_bmp)
{
    BmpCodec::ReadBitsPerPixel(data, size);
    Fuzz::DecodePicture(&BmpCodec::Decode, data, size);
}
