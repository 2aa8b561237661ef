#pragma once
// Line breaking shared by the kit's texts and native text drawing: "\n" always breaks; with word
// wrap, a line breaks at the last space that keeps it within the width (the space is dropped),
// and a word wider than the whole width is broken between characters.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KitTextLayout {

using Measure = std::function<int64_t(const std::u32string& text)>;

std::vector<std::u32string> BreakLines(const std::u32string& text, int64_t maxWidth, bool wordWrap,
                                       const Measure& measure);

} // namespace KitTextLayout
