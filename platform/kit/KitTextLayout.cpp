/*
 * Splits text into paragraphs at each newline, then cuts every paragraph that needs wrapping into
 * lines, using the caller's measure for widths. The width limit is in whatever unit that measure
 * returns.
 */
#include "platform/kit/KitTextLayout.h"

namespace KitTextLayout {

namespace {

void WrapParagraph(const std::u32string& paragraph, int64_t maxWidth, const Measure& measure,
                   std::vector<std::u32string>& lines) {
    std::u32string rest = paragraph;
    while (!rest.empty()) {
        if (measure(rest) <= maxWidth) {
            lines.push_back(rest);
            return;
        }
        // Longest prefix that fits.
        size_t fit = 0;
        // Binary search over prefix lengths; it relies on a longer prefix never measuring narrower
        // than a shorter one.
        size_t low = 1;
        size_t high = rest.size();
        while (low <= high) {
            const size_t mid = (low + high) / 2;
            if (measure(rest.substr(0, mid)) <= maxWidth) {
                fit = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        if (fit == 0) {
            fit = 1; // not even one character fits: show it anyway, one per line
        }
        size_t cut = fit;
        // The search includes the character just after the fitting prefix, so a word that ends
        // exactly at the limit stays whole. With one unit per character and a width of 8, "hello
        // world" has fit 8, finds the space at 5 and yields "hello" and "world".
        size_t space = rest.rfind(U' ', fit);
        if (fit < rest.size() && rest[fit] == U' ') {
            space = fit;
        }
        // A space at index 0 is no use as a cut: it would give an empty line. The cut is thus at
        // least 1, so each round shortens the rest and the loop ends.
        if (space != std::u32string::npos && space > 0) {
            cut = space;
        }
        lines.push_back(rest.substr(0, cut));
        size_t next = cut;
        // The whole run of spaces at the break goes, so the next line starts with a visible
        // character and trailing spaces add no line.
        while (next < rest.size() && rest[next] == U' ') {
            ++next;
        }
        rest.erase(0, next);
    }
}

} // namespace

std::vector<std::u32string> BreakLines(const std::u32string& text, int64_t maxWidth, bool wordWrap,
                                       const Measure& measure) {
    std::vector<std::u32string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(U'\n', start);
        std::u32string paragraph = text.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == U'\r') {
            paragraph.pop_back();
        }
        // Empty paragraphs are added here because WrapParagraph would give no line for them:
        // "a\n\nb" makes three lines, and empty text makes one.
        if (!wordWrap || maxWidth <= 0 || paragraph.empty()) {
            lines.push_back(paragraph);
        } else {
            WrapParagraph(paragraph, maxWidth, measure, lines);
        }
        if (end == std::u32string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace KitTextLayout
