#include "platform/hwservices/WideText.h"

#include "platform/os/PathMapping.h"

namespace HwApi::detail {

// The device texts follow the same strict rules as the system-call boundary.
std::optional<std::u16string> WidenUtf8(std::string_view utf8) {
    std::u16string wide;
    if (!Os::Utf8PathToWide(utf8, wide)) {
        return std::nullopt;
    }
    return wide;
}

std::optional<std::string> NarrowToUtf8(std::u16string_view wide) {
    std::string utf8;
    if (!Os::WidePathToUtf8(wide, utf8)) {
        return std::nullopt;
    }
    return utf8;
}

} // namespace HwApi::detail
