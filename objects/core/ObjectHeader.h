#pragma once
// The fixed part before every object record of a screen file, as the object constructors take
// it: id, type, box in pixels, frame style, touch mode, header flag and the binding record.

#include "objects/core/BindingRecord.h"
#include "platform/kit/CGUIRect.h"

#include <cstdint>

struct ObjectHeader {
    uint32_t objectId = 0xFFFFFFFF;
    uint16_t typeId = 0;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    uint8_t frameStyle = 0;
    // Bits 0 to 3 touch mode (0 none, 1 click, 2 long click, 3 double click), bit 6 auto-repeat.
    uint8_t touchByte = 0;
    // Bit 0 the header flag.
    uint8_t flagByte = 0;
    BindingRecord binding;

    uint8_t TouchMode() const { return touchByte & 0x0F; }
    bool HeaderFlag() const { return (flagByte & 1) != 0; }
    // The box in 16.16.
    CGUIRect Rect() const
    {
        return CGUIRect(int32_t{left} * 0x10000, int32_t{top} * 0x10000, int32_t{right} * 0x10000,
                        int32_t{bottom} * 0x10000);
    }
};
