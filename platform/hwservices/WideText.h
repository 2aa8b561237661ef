#pragma once
// UTF-8 <-> UTF-16 for the device's texts: the device keeps its information texts as wide
// strings and hands them out as narrow ones. Nothing when the input is not valid.

#include <optional>
#include <string>
#include <string_view>

namespace HwApi::detail {

std::optional<std::u16string> WidenUtf8(std::string_view utf8);
std::optional<std::string> NarrowToUtf8(std::u16string_view wide);

} // namespace HwApi::detail
