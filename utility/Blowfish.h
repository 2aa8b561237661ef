#pragma once
// The Blowfish block cipher (64-bit blocks, standard initial P-array and S-boxes) in electronic
// codebook mode. The user data file stores passwords encrypted with it, so the byte order and
// the length handling below decide whether stored files stay readable.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace KTN::Utility {

class Blowfish {
public:
    static constexpr size_t MaxKeyLength = 56;

    // Runs the key schedule. A key longer than 56 bytes throws the int 56. An empty key leaves
    // the initial boxes unmixed by key bytes.
    Blowfish(const uint8_t* key, size_t keyLength);

    // Encrypts the whole 8-byte blocks of the data: the result is the data's length when it is a
    // multiple of 8, else the length less its remainder (L - 4 for a remainder of 4). Nothing
    // beyond the data is read or written.
    std::unique_ptr<uint8_t[]> Process(const uint8_t* data, size_t length, size_t& resultLength);
    // Encrypts the 8 bytes at the offset in place; each half is taken little-endian.
    void EncryptBlock(uint8_t* buffer, size_t offset);

    // One encryption of the two halves.
    void Encipher(uint32_t& left, uint32_t& right) const;

private:
    void SetKey(const uint8_t* key, size_t keyLength);
    uint32_t F(uint32_t x) const;

    std::array<uint32_t, 18> m_p{};
    std::array<std::array<uint32_t, 256>, 4> m_s{};
    uint32_t m_left = 0;
    uint32_t m_right = 0;
};

} // namespace KTN::Utility
