// The GIF decoder on arbitrary bytes.

#include "fuzz/targets/ImageDecoders.h"

HMI_FUZZ_TARGET(image_gif)
{
    Fuzz::DecodePicture(&KitImageDecoder::DecodeGif, data, size);
}
