/*
 * Lays out the parameter list one page per call. The caller keeps the index between calls: each
 * call clears the page, places rows from the top down and advances the index past them, until a
 * call finds no row left and answers false. The header takes the first three pitches of the page
 * that starts at index 0.
 */
#include "printing/ParamListPrinter.h"

#include "tags/StringEncoding.h"

#include <algorithm>

namespace KTN::Print::ParamListPrinter {

namespace {
constexpr int32_t kColumnGap = 10;
// Left of the page's width for the three gaps.
constexpr int32_t kGapsWidth = 30;
} // namespace

bool Print(const ParamListPrintSpec& layout, const std::vector<ParamListLine>& lines, std::size_t& index,
           TextPage& page, const PrinterText& text)
{
    if (index >= lines.size()) {
        return false;
    }
    page.elements.clear();
    page.pictures.clear();
    const int32_t pitch = text.Pitch();
    if (pitch <= 0) {
        return false;
    }
    int32_t y = 0;
    if (index == 0 && text.HasHeader()) {
        text.DrawHeader(page);
        y = 3 * pitch;
    }
    // The gaps are taken off before scaling, so they keep their size on any page. With a page
    // width of 630, a control width of 300 and a column of 100, the column becomes 600 * 100 / 300
    // = 200. The 64-bit type keeps the product from overflowing.
    const int64_t usable = page.width - kGapsWidth;
    std::array<int32_t, 4> widths{};
    for (std::size_t k = 0; k < widths.size(); ++k) {
        widths[k] = layout.controlWidth > 0 ? static_cast<int32_t>(usable * layout.columnWidths[k] / layout.controlWidth) : 0;
    }
    const int32_t lineHeight = text.Metrics().lineHeight > 0 ? text.Metrics().lineHeight : pitch;
    if (y + pitch >= page.height) {
        return true;
    }
    while (index < lines.size()) {
        const ParamListLine& line = lines[index];
        // A description "a\nb" has one line break, so count is 2 and the row takes two line
        // heights; a single line takes the pitch.
        const int32_t count = static_cast<int32_t>(std::count(line.description.begin(), line.description.end(), '\n')) + 1;
        const int32_t rowHeight = count == 1 ? pitch : count * lineHeight;
        int32_t x = 0;
        if (line.picture) {
            page.pictures.push_back({x, y, widths[0], pitch, line.picture});
        }
        x += widths[0] + kColumnGap;
        page.AddLine(x, y, widths[1], pitch, PrintTextElement::Left,
                     layout.digitMask.empty() ? std::to_string(line.number) : FormatDigitMask(line.number, layout.digitMask));
        x += widths[1] + kColumnGap;
        page.elements.push_back({x, y, widths[2], rowHeight, count, count == 1 ? pitch : lineHeight,
                                 PrintTextElement::Left, line.description});
        x += widths[2] + kColumnGap;
        std::string value = line.value;
        if (layout.showFormatText && !line.formatText.empty()) {
            value += " " + line.formatText;
        }
        page.AddLine(x, y, widths[3], pitch, PrintTextElement::Left, std::move(value));
        y += rowHeight;
        ++index;
        // The index already names the next row, so the following page starts there. With a pitch
        // of 22 and a height of 100, single-line rows go to 0, 22, 44 and 66; then 88 + 22 reaches
        // the end.
        if (y + pitch >= page.height) {
            break;
        }
    }
    return true;
}

} // namespace KTN::Print::ParamListPrinter
