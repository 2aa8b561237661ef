#pragma once
// Text report pages: the page a report is laid out on (as many lines of one pitch as fit when a
// line is printed 2 x pitch points high), the report header, and the text elements placed on it.
// Lengths are GUI pixels.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace KTN::Print {

// How a report's font measures (GUI pixels).
struct TextMetrics {
    int32_t lineHeight = 0;
    int32_t averageCharWidth = 0; // of the letters and digits
    int32_t starWidth = 0;        // of "*"
    int32_t digitWidth = 0;       // of "1234567890", per character
    int32_t dateWidth = 0;        // of a "DD.MM.YY hh:mm:ss" text

    // Line height x 11 / 8.
    int32_t Pitch() const { return static_cast<int32_t>((static_cast<int64_t>(lineHeight) * 11) / 8); }
};

struct PrintTextElement {
    enum Alignment : int32_t { Left = 0, Centred = 1, Right = 2 };
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t lines = 1;
    int32_t lineHeight = 0;
    int32_t alignment = Left;
    std::string text;
};

// A picture taken from the project's images: premultiplied ARGB, rows top-down.
struct PrintPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// A picture in its box, scaled to fit (enlarged or reduced, proportions kept) and centred.
struct PrintPictureElement {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::shared_ptr<const PrintPicture> picture;
};

struct TextPage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t lines = 0;
    std::vector<PrintTextElement> elements;
    std::vector<PrintPictureElement> pictures;

    // The page for a printer's printable area; empty when nothing fits.
    static TextPage ForPrinter(int32_t pitch, int32_t printableWidth, int32_t printableHeight, int32_t pixelsPerInch,
                               float textScale);
    // Adds a single-line element: line ends become spaces.
    void AddLine(int32_t x, int32_t y, int32_t width, int32_t height, int32_t alignment, std::string text);
};

// The metrics and header of one report.
class PrinterText {
public:
    explicit PrinterText(TextMetrics metrics) : m_metrics(metrics) {}
    PrinterText(TextMetrics metrics, std::string title, std::string middle, std::string right);

    const TextMetrics& Metrics() const { return m_metrics; }
    int32_t Pitch() const { return m_metrics.Pitch(); }
    bool HasHeader() const { return m_header; }
    // Stars, the three header texts, stars: three lines from the top of the page.
    void DrawHeader(TextPage& page) const;

private:
    TextMetrics m_metrics;
    std::string m_title;
    std::string m_middle;
    std::string m_right;
    bool m_header = false;
};

// "DD.MM.YY hh:mm:ss" in local time.
std::string FormatReportTime(std::time_t when);
// The unsigned number zero-padded to 11 digits.
std::string FormatEntryNumber(uint32_t number);

} // namespace KTN::Print
