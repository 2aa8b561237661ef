#include "utility/OperatorFileName.h"

#include "platform/os/PathMapping.h"
#include "utility/Path.h"

#include <algorithm>

namespace KTN::Utility {

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::optional<std::string> PlaceOperatorFileName(std::string_view folder, std::string_view name)
{
    if (name.empty() || HasControlCharacter(name)) {
        return std::nullopt;
    }
    switch (Os::ClassifyDevicePath(name)) {
    case Os::DevicePathKind::Network:
    case Os::DevicePathKind::Drive:
        return std::nullopt;
    case Os::DevicePathKind::Rooted:
        return PlaceBelowThroughLinks("/", name);
    case Os::DevicePathKind::Relative:
        break;
    }
    if (!RelativeNameStaysInside(name)) {
        return std::nullopt;
    }
    std::string path(folder);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path += '/';
    }
    path += name;
    return PlaceBelowThroughLinks(folder, path);
}

} // namespace KTN::Utility
