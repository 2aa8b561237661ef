#pragma once
// Removable storage media of the device stand-in. A medium is known by its mount folder as a
// device path ("\storagecard"); it is present when its folder exists below the device root and
//  - is a mount point (the default: a card or stick mounted there), or
//  - for a medium configured as "folder", simply exists (desktops and tests), or
//  - never, for a medium configured as "absent".
// Configured in the [Storage] section of the device configuration, one line per medium:
//   \StorageCard=folder
// Tests switch a medium on and off at run time with SetMediumPresent.

#include <optional>
#include <string>
#include <string_view>

namespace Os {

bool IsMediumPresent(std::string_view mountFolder);

// true: present whenever the folder exists; false: absent; nothing: back to the configuration.
void SetMediumPresent(std::string_view mountFolder, std::optional<bool> present);
// Forgets every switch set by SetMediumPresent.
void ResetMediumSwitches();

// Whether a Linux folder is a mount point (another device than its parent, or listed in the
// mount table).
bool IsMountPoint(const std::string& linuxFolder);

} // namespace Os
