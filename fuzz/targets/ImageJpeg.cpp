// The JPEG decoder on arbitrary bytes.

#include "fuzz/targets/ImageDecoders.h"

HMI_FUZZ_TARGET(image_jpeg)
{
    Fuzz::DecodePicture(&KitImageDecoder::DecodeJpeg, data, size);
}
