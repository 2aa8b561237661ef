#pragma once
// The owner of one open key of the device's (read-only) registry.

#include <cstdint>
#include <string>

#include "platform/os/Registry.h"

namespace KTN::Utility {

inline constexpr uintptr_t RegistryLocalMachine = Os::RegistryLocalMachine;

class RegistryKey {
public:
    // With `create` the key is created or opened, else opened; a first attempt refused with
    // error 5 is retried once as a plain open. On failure both members stay 0.
    RegistryKey(uintptr_t root, const std::string& path, uint32_t access, uint32_t options, bool create);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool IsOpen() const { return m_key != 0; }
    uintptr_t Key() const { return m_key; }
    uint32_t Access() const { return m_access; }

    // A string value of at most 4096 bytes as UTF-8; "" when missing or of another type.
    std::string ReadString(const std::string& name) const;
    // A DWORD value; false when missing or of another type.
    bool ReadDword(const std::string& name, uint32_t& value) const;

private:
    uintptr_t m_key = 0;
    uint32_t m_access = 0;
};

} // namespace KTN::Utility
