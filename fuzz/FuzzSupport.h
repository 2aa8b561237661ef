#pragma once
// What the fuzz targets share: a cursor over the input that never reads past its end, and a
// scratch folder of the process for readers that take a file name.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Fuzz {

// Takes fields off the front of the input; past the end every field is 0 or empty.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    bool Bool() { return (U8() & 1) != 0; }
    // A number in [0, limit).
    uint32_t Below(uint32_t limit) { return limit == 0 ? 0 : U32() % limit; }
    std::vector<uint8_t> Bytes(size_t count);
    // A text of at most maxLength bytes, its length taken first.
    std::string Text(size_t maxLength);
    // Everything not taken yet.
    std::vector<uint8_t> Rest();
    const uint8_t* RestData() const { return m_data + m_position; }
    size_t Remaining() const { return m_size - m_position; }
    bool Empty() const { return m_position == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// The process's scratch folder (made on first use, removed at exit). It is also the device
// root, so that device-path file calls of the readers stay inside it.
const std::filesystem::path& ScratchFolder();
// Writes the bytes to a file of that name in the scratch folder (folders below it created) and
// answers its path.
std::string WriteScratchFile(const std::string& relativePath, const uint8_t* data, size_t size);
inline std::string WriteScratchFile(const std::string& relativePath, const std::vector<uint8_t>& bytes)
{
    return WriteScratchFile(relativePath, bytes.data(), bytes.size());
}

} // namespace Fuzz
