#pragma once
// Where the runtime finds its parts. In the build tree the plug-in modules and helper programs lie
// beside the program, and the device configuration and device folder in the folder above it. An
// installed runtime (the program in <prefix>/bin with <prefix>/share/vrn beside) finds its modules
// and helpers in <prefix>/lib/<triplet>/vrn and its resources in <prefix>/share/vrn, both found
// from its own path, and never uses the folder above bin/: its device configuration is
// <sysconfdir>/vrn/device.ini and its device folder $XDG_DATA_HOME/vrn/device
// (~/.local/share/vrn/device; <localstatedir>/lib/vrn/device without a home).

#include <filesystem>

namespace Os {

// The folder of the running program (empty when /proc cannot say).
std::filesystem::path ProgramFolder();

// True when the program runs from an installed layout (see above).
bool IsInstalledProgram();

// Where plug-in modules and helper programs are looked for.
std::filesystem::path ModuleFolder();

// The read-only resources of an installed runtime (empty in the build tree).
std::filesystem::path DataFolder();

// The default place of "device.ini" and of the device folder, when no setting names them.
std::filesystem::path DefaultDeviceConfigFile();
std::filesystem::path DefaultDeviceRoot();

} // namespace Os
