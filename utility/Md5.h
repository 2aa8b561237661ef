#pragma once
// MD5 digests as RFC 1321 defines them (HTTP digest authentication of the webcams).

#include <array>
#include <cstddef>
#include <cstdint>

namespace KTN::Utility {

struct Md5Context {
    uint32_t a, b, c, d;
    uint32_t bitCountLow, bitCountHigh;
    uint8_t block[64];
    uint32_t buffered;
};

using Md5Digest = std::array<uint8_t, 16>;

// The digest into the caller's 16 bytes; returns `output` (null when output is null: there is no
// shared result buffer, so that concurrent callers never overwrite each other's digest).
uint8_t* ComputeMd5(const void* data, size_t length, uint8_t* output);
Md5Digest ComputeMd5(const void* data, size_t length);

bool Md5Init(Md5Context& context);
bool Md5Update(Md5Context& context, const void* data, size_t length);
// Pads, appends the bit count, writes A, B, C, D little-endian and clears the block buffer.
bool Md5Final(uint8_t* output, Md5Context& context);
void Md5Transform(Md5Context& context, const uint8_t* blocks, size_t count);

} // namespace KTN::Utility
