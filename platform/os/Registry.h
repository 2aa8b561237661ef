#pragma once
// The device's registry, read only. Its values come from the [Registry] section of the device
// configuration, one value a line, the key path and the value name joined by "\":
//   HKLM\Drivers\PCMCIA\ATADisk\Folder=Storage Card
//   HKLM\init\PowerFail\Values=dword:0x100
// A value is a string unless written "dword:" + a decimal or 0x-hexadecimal number. Key and
// value names ignore ASCII case, as on the device. Without a [Registry] section the device has
// a card slot and a USB port: the ATADisk folder "StorageCard" and the USB folder "USBStorage".
//
// The calls mirror the system's: they return an error code (0 on success) and take UTF-16 names.

#include <cstdint>
#include <string_view>

namespace Os {

using RegistryHandle = uintptr_t; // 0: no key
inline constexpr RegistryHandle RegistryLocalMachine = 0x80000002;
inline constexpr uint32_t RegistryTypeString = 1;
inline constexpr uint32_t RegistryTypeDword = 4;
inline constexpr uint32_t ErrorMoreData = 234;

// 0 and the key, or 2 (no such key) / 6 (bad root).
uint32_t RegistryOpenKey(RegistryHandle root, std::u16string_view subKey, RegistryHandle* key);
// The registry is read only: an existing key opens, a missing one gives 5 (access denied).
uint32_t RegistryCreateKey(RegistryHandle root, std::u16string_view subKey, RegistryHandle* key);
// Reads a value. `size` holds the buffer's size in bytes and receives the value's size; a null
// `data` only asks for the size; a buffer too small gives 234. Strings are UTF-16LE with their
// terminating zero unit; DWORDs 4 bytes little-endian. A missing value gives 2.
uint32_t RegistryQueryValue(RegistryHandle key, std::u16string_view valueName, uint32_t* type, uint8_t* data,
                            uint32_t* size);
uint32_t RegistryCloseKey(RegistryHandle key);

} // namespace Os
