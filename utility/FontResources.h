#pragma once
// Font files the text objects need beyond what the system has: registered with the kit's text
// engine, which knows their families from then on.

#include <string>

class KitDeviceContext;

namespace KTN::Utility {

// True when a font of that family (UTF-8 name) is a TrueType font the engine can draw.
bool IsTrueTypeFontFamily(const KitDeviceContext* context, const std::string& family);
// The number of fonts added from the file (0 on failure).
int RegisterFontFile(const std::string& path);
bool UnregisterFontFile(const std::string& path);
// The kit's windows take new fonts at once: there is nobody else to tell.
void BroadcastFontChange();

} // namespace KTN::Utility
