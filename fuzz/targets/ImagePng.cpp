// The PNG decoder (libpng) on arbitrary bytes.

#include "fuzz/targets/ImageDecoders.h"

HMI_FUZZ_TARGET(image_png)
{
    Fuzz::DecodePicture(&KitImageDecoder::DecodePng, data, size);
}
