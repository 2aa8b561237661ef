#pragma once
// The two boxes of the top-level exception policy: caption "Fatal Application Error", style 9
// (topmost, stop icon). The device service is told about the fault before each box.

#include <string>

namespace KTN::Core {

inline constexpr const char* FatalErrorCaption = "Fatal Application Error";
inline constexpr unsigned FatalErrorBoxStyle = 9;

std::string FatalErrorBoxText(const std::string& text);
std::string GenericFatalErrorBoxText();

// "An unrecoverable error occurred '" + text + "'. Executing clean shutdown."
void FatalErrorBox(const std::string& text);
// "An unrecoverable error occured. Executing clean shutdown."
void GenericFatalErrorBox();

} // namespace KTN::Core
