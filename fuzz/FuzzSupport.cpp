/*
 * Decodes fuzz input into little-endian numbers, byte runs and texts, and keeps one temporary
 * folder per process for readers that need a real file. The integer reads build on U8 and the
 * longer ones on Bytes, so those two enforce the end of the input and move the shared position.
 * WriteScratchFile goes through ScratchFolder, whose first call creates the folder and points the
 * device configuration at it.
 */
#include "fuzz/FuzzSupport.h"

#include "fuzz/FuzzTarget.h"
#include "platform/os/DeviceConfig.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace Fuzz {

void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz target: broken invariant: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

uint8_t Input::U8()
{
    return m_position < m_size ? m_data[m_position++] : 0;
}

uint16_t Input::U16()
{
    // The low byte is read in its own statement because C++ leaves the operand order of | open;
    // bytes 34 12 give 0x1234.
    const uint16_t low = U8();
    return static_cast<uint16_t>(low | (U8() << 8));
}

uint32_t Input::U32()
{
    const uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
}

std::vector<uint8_t> Input::Bytes(size_t count)
{
    // Clamping comes before the pointer arithmetic, so an oversized count yields a shorter vector.
    const size_t taken = std::min(count, Remaining());
    std::vector<uint8_t> bytes(m_data + m_position, m_data + m_position + taken);
    m_position += taken;
    return bytes;
}

std::string Input::Text(size_t maxLength)
{
    // One length byte wraps into 0..maxLength: with maxLength 10, a byte of 25 gives 25 % 11 = 3.
    // A maxLength of 0 consumes nothing.
    const size_t length = maxLength == 0 ? 0 : U8() % (maxLength + 1);
    const std::vector<uint8_t> bytes = Bytes(length);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Input::Rest()
{
    return Bytes(Remaining());
}

namespace {

class Scratch {
public:
    Scratch()
    {
        // Memory-backed when the machine has it: the file-reading targets write every input.
        std::filesystem::path base = "/dev/shm";
        if (::access(base.c_str(), W_OK) != 0) {
            base = std::filesystem::temp_directory_path();
        }
        std::string pattern = (base / "hmi-fuzz-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("fuzz: cannot make a scratch folder below " + base.string());
        }
        m_path = pattern;
        Os::DeviceConfig::Instance().LoadFromText("");
        Os::DeviceConfig::Instance().SetDeviceRoot(m_path);
    }
    ~Scratch()
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace

const std::filesystem::path& ScratchFolder()
{
    static Scratch scratch;
    return scratch.Path();
}

std::string WriteScratchFile(const std::string& relativePath, const uint8_t* data, size_t size)
{
    const std::filesystem::path path = ScratchFolder() / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        throw std::runtime_error("fuzz: cannot write " + path.string());
    }
    return path.string();
}

} // namespace Fuzz
