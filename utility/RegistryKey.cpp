/*
 * Opens a registry key for the lifetime of an object and reads text and 32-bit numbers from it.
 * Paths and value names arrive as UTF-8 and are converted to UTF-16 first; one that fails to
 * convert counts as a failed open or read. A failed open shows only as a zero key, which both
 * reads and the destructor check.
 */
#include "utility/RegistryKey.h"

#include <vector>

#include "platform/os/LastError.h"
#include "utility/CharsetConversion.h"

namespace KTN::Utility {

RegistryKey::RegistryKey(uintptr_t root, const std::string& path, uint32_t access, uint32_t /*options*/, bool create)
{
    std::optional<std::u16string> wide = TryUtf8ToWide(path);
    if (!wide) {
        return;
    }
    Os::RegistryHandle key = 0;
    uint32_t result = create ? Os::RegistryCreateKey(root, *wide, &key) : Os::RegistryOpenKey(root, *wide, &key);
    if (result == Os::Error::AccessDenied) {
        result = Os::RegistryOpenKey(root, *wide, &key);
    }
    if (result != Os::Error::Success) {
        return;
    }
    m_key = key;
    // Only recorded for the caller: neither registry call above receives it.
    m_access = access;
}

RegistryKey::~RegistryKey()
{
    if (m_key != 0) {
        Os::RegistryCloseKey(m_key);
    }
}

std::string RegistryKey::ReadString(const std::string& name) const
{
    std::optional<std::u16string> wideName = TryUtf8ToWide(name);
    if (m_key == 0 || !wideName) {
        return {};
    }
    std::vector<uint8_t> buffer(4096);
    uint32_t type = 0;
    auto size = static_cast<uint32_t>(buffer.size());
    if (Os::RegistryQueryValue(m_key, *wideName, &type, buffer.data(), &size) != Os::Error::Success ||
        type != Os::RegistryTypeString) {
        return {};
    }
    std::u16string text;
    // Units are little-endian, so bytes 0x41 0x00 give 0x0041. An odd last byte is dropped: size 5
    // yields the units at 0 and 2.
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        char16_t unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return WideToUtf8(text);
}

bool RegistryKey::ReadDword(const std::string& name, uint32_t& value) const
{
    std::optional<std::u16string> wideName = TryUtf8ToWide(name);
    if (m_key == 0 || !wideName) {
        return false;
    }
    uint8_t bytes[4] = {};
    uint32_t type = 0;
    uint32_t size = sizeof(bytes);
    if (Os::RegistryQueryValue(m_key, *wideName, &type, bytes, &size) != Os::Error::Success ||
        type != Os::RegistryTypeDword || size != 4) {
        return false;
    }
    // Reached only after every check, so a failed read leaves the caller's value untouched. Bytes
    // 1, 2, 0, 0 give 513.
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

} // namespace KTN::Utility
