/*
 * Decodes a binding record field by field from fixed byte offsets, so the result depends on
 * neither the host's byte order nor its struct padding.
 */
#include "objects/core/BindingRecord.h"

#include <algorithm>

namespace {

int32_t Int32At(std::span<const uint8_t> b, std::size_t at)
{
    // Widening to unsigned first keeps a high top byte from shifting into an int's sign; FF FF FF
    // FF gives -1, kNoTag.
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
                                (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

} // namespace

BindingRecord BindingRecord::FromBytes(std::span<const uint8_t> bytes)
{
    BindingRecord r;
    // This one check covers every index below, the last being 73.
    if (bytes.size() < kSize) {
        return r;
    }
    r.xTag = Int32At(bytes, 0);
    r.yTag = Int32At(bytes, 4);
    r.widthTag = Int32At(bytes, 8);
    r.heightTag = Int32At(bytes, 12);
    for (std::size_t i = 0; i < 4; ++i) {
        r.stateTags[i] = Int32At(bytes, 16 + 4 * i);
        r.visibilityTags[i] = Int32At(bytes, 32 + 4 * i);
        r.flags[i] = bytes[48 + i];
        r.stateValues[i] = Int32At(bytes, 52 + 4 * i);
        r.stateKinds[i] = bytes[68 + i];
    }
    r.stateCount = std::min<uint8_t>(bytes[72], 4);
    r.visibilityCount = std::min<uint8_t>(bytes[73], 4);
    return r;
}
