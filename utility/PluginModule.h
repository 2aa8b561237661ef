#pragma once
// Parts of the runtime that need a large library (video decoding, HTTP transfers, the system's
// print service) are built as plug-in modules of their own, so that a start loads those
// libraries only when a project uses such a part: the program itself names none of them, and a
// start that shows no video and prints nothing never maps them.
//
// A module is looked for in the module folder (beside the running program in the build tree,
// <prefix>/lib/<triplet>/vrn for an installed one: platform/os/InstallLayout.h), then through the dynamic loader's search path (the build tree's test programs name the
// folder of the modules as their run path). It stays loaded until the process ends.

#include <string>

namespace KTN::Utility {

// The address of `entry` in the plug-in module `file` (a file name, no folder); the module is
// loaded at the first call. Null when the module or its entry cannot be found; the first such
// failure of a module posts system message FunctionFailed for `function` (what the caller was
// doing) with the loader's reason, later calls fail silently. Thread-safe.
void* PluginEntry(const std::string& file, const char* entry, const std::string& function);

} // namespace KTN::Utility
