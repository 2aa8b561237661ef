/*
 * Passes family names and font files to static functions of KitDeviceContext, so the context
 * argument is not used; a family name is converted to wide text first, a path is not.
 */
#include "utility/FontResources.h"

#include "platform/kit/gfx/KitDeviceContext.h"
#include "utility/CharsetConversion.h"

namespace KTN::Utility {

bool IsTrueTypeFontFamily(const KitDeviceContext*, const std::string& family) {
    return KitDeviceContext::IsTrueTypeFontFamily(Utf8ToWide(family));
}

int RegisterFontFile(const std::string& path) {
    return KitDeviceContext::AddFontResource(path) ? 1 : 0;
}

bool UnregisterFontFile(const std::string& path) {
    return KitDeviceContext::RemoveFontResource(path);
}

void BroadcastFontChange() {}

} // namespace KTN::Utility
