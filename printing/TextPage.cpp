/*
 * Works out the line grid of a text page and supplies the header and the number and time formats
 * placed on it. ForPrinter fixes the page's size in layout units, with the proportions of the
 * printable area, so one scale factor later serves both directions. Elements are then added in
 * those units.
 */
#include "printing/TextPage.h"

#include <algorithm>
#include <cstdio>

namespace KTN::Print {

TextPage TextPage::ForPrinter(int32_t pitch, int32_t printableWidth, int32_t printableHeight, int32_t pixelsPerInch,
                              float textScale)
{
    TextPage page;
    const int32_t linePoints = static_cast<int32_t>(static_cast<float>(pitch) * textScale);
    if (pitch <= 0 || linePoints <= 0 || pixelsPerInch <= 0 || printableHeight <= 0 || printableWidth <= 0) {
        return page;
    }
    // With pitch 22 and scale 2 a line takes 44 points. An area of 2400 x 3300 at 300 pixels per
    // inch is 792 points high, which gives 18 lines, height 18 * 22 = 396 and width 2400 * 396 /
    // 3300 = 288.
    page.lines = static_cast<int32_t>((static_cast<int64_t>(printableHeight) * 72 / pixelsPerInch) / linePoints);
    page.height = pitch * page.lines;
    page.width = static_cast<int32_t>(static_cast<uint64_t>(printableWidth) * static_cast<uint32_t>(page.height) /
                                      static_cast<uint32_t>(printableHeight));
    return page;
}

void TextPage::AddLine(int32_t x, int32_t y, int32_t w, int32_t h, int32_t alignment, std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    elements.push_back({x, y, w, h, 1, 0, alignment, std::move(text)});
}

PrinterText::PrinterText(TextMetrics metrics, std::string title, std::string middle, std::string right)
    : m_metrics(metrics), m_title(std::move(title)), m_middle(std::move(middle)), m_right(std::move(right)),
      m_header(true)
{
}

void PrinterText::DrawHeader(TextPage& page) const
{
    const int32_t pitch = Pitch();
    // An unmeasured star gives an empty row instead of a division by zero.
    const std::string stars(m_metrics.starWidth > 0 ? static_cast<size_t>(page.width / m_metrics.starWidth) : 0, '*');
    const int32_t third = page.width / 3;
    page.AddLine(0, 0, page.width, pitch, PrintTextElement::Left, stars);
    page.AddLine(0, pitch, third, pitch, PrintTextElement::Left, m_title);
    page.AddLine(page.width / 3, pitch, third, pitch, PrintTextElement::Centred, m_middle);
    page.AddLine(2 * page.width / 3, pitch, third, pitch, PrintTextElement::Right, m_right);
    page.AddLine(0, 2 * pitch, page.width, pitch, PrintTextElement::Left, stars);
}

std::string FormatReportTime(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%y %H:%M:%S", &local);
    return text;
}

std::string FormatEntryNumber(uint32_t number)
{
    char text[16];
    // Even the largest 32-bit number has 10 digits, so the text is 11 characters long: 42 becomes
    // 00000000042.
    std::snprintf(text, sizeof text, "%011u", number);
    return text;
}

} // namespace KTN::Print
