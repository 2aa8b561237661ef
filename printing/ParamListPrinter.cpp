#include "printing/ParamListPrinter.h"

#include <algorithm>

namespace KTN::Print::ParamListPrinter {

namespace {
constexpr int32_t kColumnGap = 10;
// Shares of the usable width (percent): number, description, value.
constexpr int32_t kColumnShares[3] = {20, 50, 30};
} // namespace

bool Print(const std::vector<ParamListLine>& lines, std::size_t& index, TextPage& page, const PrinterText& text)
{
    if (index >= lines.size()) {
        return false;
    }
    page.elements.clear();
    const int32_t pitch = text.Pitch();
    if (pitch <= 0) {
        return false;
    }
    int32_t y = 0;
    if (index == 0 && text.HasHeader()) {
        text.DrawHeader(page);
        y = 3 * pitch;
    }
    const int32_t usable = std::max(page.width - 3 * kColumnGap, 0);
    int32_t widths[3] = {};
    for (int k = 0; k < 3; ++k) {
        widths[k] = usable * kColumnShares[k] / 100;
    }
    const int32_t lineHeight = text.Metrics().lineHeight > 0 ? text.Metrics().lineHeight : pitch;
    while (y + pitch < page.height && index < lines.size()) {
        const ParamListLine& line = lines[index];
        const int32_t count = static_cast<int32_t>(std::count(line.description.begin(), line.description.end(), '\n')) + 1;
        const int32_t rowHeight = count == 1 ? pitch : count * lineHeight;
        int32_t x = 0;
        page.AddLine(x, y, widths[0], pitch, PrintTextElement::Right, std::to_string(line.number));
        x += widths[0] + kColumnGap;
        page.elements.push_back({x, y, widths[1], rowHeight, count, count == 1 ? pitch : lineHeight,
                                 PrintTextElement::Left, line.description});
        x += widths[1] + kColumnGap;
        page.AddLine(x, y, widths[2], pitch, PrintTextElement::Left, line.value);
        y += rowHeight;
        ++index;
    }
    return true;
}

} // namespace KTN::Print::ParamListPrinter
