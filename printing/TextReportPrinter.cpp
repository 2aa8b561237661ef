/*
 * Lays out one page of alarm history, starting at the entry the caller's index names and advancing
 * that index for each entry placed. The page's width and the character limit decide whether the
 * message shares a line with state, number and time or goes below them.
 */
#include "printing/TextReportPrinter.h"

namespace KTN::Print::TextReportPrinter {

namespace {
constexpr int32_t kGap = 10;
constexpr uint32_t kDateLength = 17; // "DD.MM.YY hh:mm:ss"
} // namespace

// True does not promise progress: when no entry fits, index is unchanged, and the caller has to
// check for that.
bool Print(const std::vector<HistoryLine>& entries, std::size_t& index, TextPage& page, const PrinterText& text,
           uint32_t characterLimit)
{
    if (entries.empty() || index >= entries.size()) {
        return false;
    }
    page.elements.clear();
    const int32_t pitch = text.Pitch();
    const TextMetrics& metrics = text.Metrics();
    int32_t y = 0;
    if (index == 0 && text.HasHeader()) {
        text.DrawHeader(page);
        y = 3 * pitch;
    }
    const uint32_t charsPerLine =
        metrics.averageCharWidth > 0 ? static_cast<uint32_t>(page.width / metrics.averageCharWidth) : 0;
    // A negative room counts as very large: one line.
    const bool twoLines = charsPerLine - kDateLength - 42 < characterLimit;
    const int32_t stateWidth = metrics.digitWidth;
    // Matches the 11 digits of FormatEntryNumber.
    const int32_t numberWidth = 11 * metrics.digitWidth;
    const int32_t dateWidth = metrics.dateWidth;
    const int32_t messageWidth =
        twoLines ? page.width : page.width - 3 * kGap - dateWidth - numberWidth - stateWidth;
    const int32_t step = twoLines ? 2 * pitch : pitch;
    if (pitch <= 0) {
        return false;
    }
    // The comparison is strict, so one-line entries leave the bottom row free: at height 396 and
    // pitch 22 the last one starts at 352.
    while (y + step < page.height && index < entries.size()) {
        const HistoryLine& entry = entries[index];
        int32_t x = 0;
        page.AddLine(x, y, stateWidth, pitch, PrintTextElement::Left, entry.state);
        x += stateWidth + kGap;
        page.AddLine(x, y, numberWidth, pitch, PrintTextElement::Right, FormatEntryNumber(entry.number));
        x += numberWidth + kGap;
        page.AddLine(x, y, dateWidth, pitch, PrintTextElement::Left, FormatReportTime(entry.time));
        x += dateWidth + kGap;
        if (twoLines) {
            y += step;
            x = 0;
        }
        page.AddLine(x, y, messageWidth, pitch, PrintTextElement::Left, entry.message);
        ++index;
        y += step;
    }
    return true;
}

} // namespace KTN::Print::TextReportPrinter
