/*
 * Computes MD5 digests, either in one call or piecewise through a context. Between calls the
 * context carries the four chaining words, the message length in bits and up to 63 bytes that do
 * not yet fill a block. Md5Init has to come first, then the Md5Update calls in message order, then
 * Md5Final, which pads by way of Md5Update itself. Md5Transform does the mixing and takes whole
 * 64-byte blocks only.
 */
#include "utility/Md5.h"

#include <algorithm>
#include <cstring>

namespace KTN::Utility {

namespace {

// Clearing through a volatile pointer to the fill routine, so that the compiler cannot drop it
// as a store to memory that is not read again.
void* (*const volatile SecureClear)(void*, int, size_t) = std::memset;

// n must lie within 1 to 31: with 0 the right shift would be by 32, which is undefined for a
// 32-bit value. The entries of Shifts run from 4 to 23.
uint32_t RotateLeft(uint32_t x, uint32_t n)
{
    return (x << n) | (x >> (32 - n));
}

constexpr uint32_t Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr uint32_t Shifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

void StoreLittleEndian(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

bool Md5Init(Md5Context& context)
{
    SecureClear(&context, 0, sizeof(context));
    context.a = 0x67452301;
    context.b = 0xefcdab89;
    context.c = 0x98badcfe;
    context.d = 0x10325476;
    return true;
}

void Md5Transform(Md5Context& context, const uint8_t* blocks, size_t count)
{
    for (size_t blockIndex = 0; blockIndex < count; ++blockIndex) {
        const uint8_t* block = blocks + 64 * blockIndex;
        uint32_t words[16];
        for (size_t i = 0; i < 16; ++i) {
            // Assembled byte by byte, so that neither the host's byte order nor the alignment of
            // the input matters: bytes 01 02 03 04 give 0x04030201.
            words[i] = static_cast<uint32_t>(block[4 * i]) | (static_cast<uint32_t>(block[4 * i + 1]) << 8) |
                       (static_cast<uint32_t>(block[4 * i + 2]) << 16) |
                       (static_cast<uint32_t>(block[4 * i + 3]) << 24);
        }
        uint32_t a = context.a;
        uint32_t b = context.b;
        uint32_t c = context.c;
        uint32_t d = context.d;
        for (uint32_t i = 0; i < 64; ++i) {
            uint32_t f = 0;
            uint32_t g = 0;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                // Each round of 16 steps reads all 16 words once, in an order of its own. Here
                // step 16 takes word 1 (81 % 16) and step 17 word 6 (86 % 16).
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            const uint32_t next = b + RotateLeft(a + f + Sines[i] + words[g], Shifts[i]);
            a = d;
            d = c;
            c = b;
            b = next;
        }
        // Added to the former values, not stored over them: this chains each block to the ones
        // before it.
        context.a += a;
        context.b += b;
        context.c += c;
        context.d += d;
        SecureClear(words, 0, sizeof(words));
    }
}

bool Md5Update(Md5Context& context, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint64_t bits = static_cast<uint64_t>(length) * 8;
    const uint32_t low = context.bitCountLow + static_cast<uint32_t>(bits);
    // Unsigned addition wraps, so a sum below the old value means a carry: 0xFFFFFFF8 plus 8 gives
    // 0. The upper half of bits, added below, is nonzero from 512 MiB in one call.
    if (low < context.bitCountLow) {
        ++context.bitCountHigh;
    }
    context.bitCountLow = low;
    context.bitCountHigh += static_cast<uint32_t>(bits >> 32);

    if (context.buffered > 0) {
        // Bytes held from earlier calls go first. With 60 held and 10 given, 4 complete the block
        // and the other 6 are handled below.
        const size_t take = std::min<size_t>(length, 64 - context.buffered);
        std::memcpy(context.block + context.buffered, bytes, take);
        context.buffered += static_cast<uint32_t>(take);
        bytes += take;
        length -= take;
        if (context.buffered < 64) {
            return true;
        }
        Md5Transform(context, context.block, 1);
        context.buffered = 0;
    }
    const size_t whole = length / 64;
    Md5Transform(context, bytes, whole);
    bytes += whole * 64;
    length -= whole * 64;
    // At most 63 bytes are left, so buffered stays below 64, as the subtraction above and the
    // padding in Md5Final require.
    std::memcpy(context.block, bytes, length);
    context.buffered = static_cast<uint32_t>(length);
    return true;
}

bool Md5Final(uint8_t* output, Md5Context& context)
{
    uint8_t lengthBytes[8];
    // Saved before the padding, because the Md5Update calls below add their own bytes to the
    // count.
    StoreLittleEndian(lengthBytes, context.bitCountLow);
    StoreLittleEndian(lengthBytes + 4, context.bitCountHigh);
    uint8_t padding[64] = {0x80};
    // Fills up to 56 bytes modulo 64, which leaves room for the 8 length bytes. The 0x80 byte is
    // needed even when 56 are already held: then the padding is 64 bytes and runs into another
    // block. With 3 held it is 53.
    const uint32_t padLength = context.buffered < 56 ? 56 - context.buffered : 120 - context.buffered;
    Md5Update(context, padding, padLength);
    Md5Update(context, lengthBytes, 8);
    StoreLittleEndian(output, context.a);
    StoreLittleEndian(output + 4, context.b);
    StoreLittleEndian(output + 8, context.c);
    StoreLittleEndian(output + 12, context.d);
    SecureClear(context.block, 0, sizeof(context.block));
    return true;
}

uint8_t* ComputeMd5(const void* data, size_t length, uint8_t* output)
{
    if (output == nullptr) {
        return nullptr;
    }
    Md5Context context;
    Md5Init(context);
    Md5Update(context, data, length);
    Md5Final(output, context);
    // Md5Final cleared only the block; the chaining words still hold the digest.
    SecureClear(&context, 0, sizeof(context));
    return output;
}

Md5Digest ComputeMd5(const void* data, size_t length)
{
    Md5Digest digest{};
    ComputeMd5(data, length, digest.data());
    return digest;
}

} // namespace KTN::Utility
