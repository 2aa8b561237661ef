// Text report pages: the page geometry, the header, and the history laid out from entries.

#include "printing/ParamListPrinter.h"
#include "printing/TextReportPrinter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace KTN::Print;

namespace {

// Lays out history and parameter reports on pages with fixed font metrics, so positions can be
// worked out by hand. ForPrinter turns the printable area into a page, and each Print call fills
// that page anew from an index it moves forward. The caller repeats the call with the same index
// until it returns false. The header appears on the first page when titles are given; later pages
// start at y = 0.
TextMetrics Metrics()
{
    TextMetrics metrics;
    metrics.lineHeight = 16; // pitch 22
    metrics.averageCharWidth = 8;
    metrics.starWidth = 10;
    metrics.digitWidth = 8;
    metrics.dateWidth = 136;
    return metrics;
}

TEST(TextPage, GeometryFollowsThePrintableArea)
{
    struct Case {
        int32_t pitch, width, height, ppi;
        int32_t lines, pageHeight, pageWidth;
    };
    // At 300 ppi and a factor of 2, 3300 dots become 396 units, which hold 396 / 22 = 18 lines. A
    // page too low for one line, or a pitch of 0, gives zero for all three results, the width
    // included.
    const Case cases[] = {
        {22, 2200, 3300, 300, 18, 396, 264},
        {22, 3300, 2200, 300, 12, 264, 396},
        {22, 100, 10, 300, 0, 0, 0},
        {0, 2200, 3300, 300, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const TextPage page = TextPage::ForPrinter(c.pitch, c.width, c.height, c.ppi, 2.0f);
        EXPECT_EQ(page.lines, c.lines);
        EXPECT_EQ(page.height, c.pageHeight);
        EXPECT_EQ(page.width, c.pageWidth);
    }
    EXPECT_EQ(Metrics().Pitch(), 22);
}

// Returns count + 1 entries, the last being a system entry. The line break in the text is there to
// be turned into a blank when printed.
std::vector<HistoryLine> Entries(std::size_t count)
{
    std::vector<HistoryLine> entries;
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back({"1", false, static_cast<uint32_t>(40 + i), 0, "Tank " + std::to_string(i) + "\nfull"});
    }
    entries.push_back({"X", true, 28, 0, "Printer < LASER > not detected !"});
    return entries;
}

TEST(TextReport, HeaderOnTheFirstPageThenOneLinePerEntry)
{
    TextPage page = TextPage::ForPrinter(22, 2200, 3300, 300, 2.0f); // 264 x 396, 18 lines
    page.width = 800;                                                  // room for one line per entry
    const PrinterText text(Metrics(), "History", "Demo", "15.12.26 07:00:00");
    const std::vector<HistoryLine> entries = Entries(20);
    std::size_t index = 0;
    ASSERT_TRUE(TextReportPrinter::Print(entries, index, page, text, 0));
    ASSERT_GE(page.elements.size(), 5u);
    // The row of stars fills the width: 800 / 10 = 80.
    EXPECT_EQ(page.elements[0].text, std::string(80, '*'));
    EXPECT_EQ(page.elements[1].text, "History");
    EXPECT_EQ(page.elements[2].text, "Demo");
    EXPECT_EQ(page.elements[2].alignment, PrintTextElement::Centred);
    EXPECT_EQ(page.elements[3].text, "15.12.26 07:00:00");
    EXPECT_EQ(page.elements[3].alignment, PrintTextElement::Right);
    EXPECT_EQ(page.elements[4].y, 44);
    // Entries start on line 4: lines 4 to 17 fit (y + 22 < 396).
    EXPECT_EQ(index, 14u);
    // The header takes elements 0 to 4. An entry then adds four elements, with the number second
    // and the message last, so the first entry's are 5 to 8.
    const PrintTextElement& number = page.elements[6];
    EXPECT_EQ(number.text, "00000000040");
    EXPECT_EQ(number.y, 66);
    EXPECT_EQ(number.alignment, PrintTextElement::Right);
    EXPECT_EQ(page.elements[8].text, "Tank 0 full");
    EXPECT_EQ(page.elements[8].y, 66);

    // The next page has no header and ends with the system entry.
    ASSERT_TRUE(TextReportPrinter::Print(entries, index, page, text, 0));
    // The same page object is reused, so element 0 now belongs to an entry and not to the header.
    EXPECT_EQ(page.elements[0].y, 0);
    EXPECT_EQ(page.elements[0].text, "1");
    EXPECT_EQ(index, entries.size());
    // Third from the end is the number of the last entry, as the message is the last of its four
    // elements. The 7 entries left of 21 fit on this page.
    EXPECT_EQ(page.elements[page.elements.size() - 3].text, "00000000028");
    // With the index at the end there is no page to print, which is how a caller's loop stops.
    EXPECT_FALSE(TextReportPrinter::Print(entries, index, page, text, 0));
}

TEST(TextReport, AWideLimitPutsTheMessageOnItsOwnLine)
{
    TextPage page = TextPage::ForPrinter(22, 2200, 3300, 300, 2.0f);
    page.width = 800; // 100 characters: 100 - 17 - 42 = 41
    const PrinterText text(Metrics());
    const std::vector<HistoryLine> entries = Entries(3);
    // The two limits lie on either side of the switch: 41 characters still fit beside the other
    // columns, 42 do not.
    for (const uint32_t limit : {41u, 42u}) {
        SCOPED_TRACE(limit);
        std::size_t index = 0;
        ASSERT_TRUE(TextReportPrinter::Print(entries, index, page, text, limit));
        const PrintTextElement& message = page.elements[3];
        if (limit == 42) {
            EXPECT_EQ(message.x, 0);
            // On its own line the message starts two pitches down and has the full width, and the
            // next entry follows at four pitches.
            EXPECT_EQ(message.y, 44);
            EXPECT_EQ(message.width, 800);
            EXPECT_EQ(page.elements[4].y, 88);
        } else {
            EXPECT_EQ(message.y, 0);
            // Beside the message stand the date with 136 and the number with 11 digits x 8 = 88;
            // 538 is left.
            EXPECT_EQ(message.width, 800 - 30 - 136 - 88 - 8);
        }
    }
    // A narrow page is always one line, whatever the limit.
    page.width = 400;
    // The index is moved by Print, so it starts again from 0 for a new run.
    std::size_t index = 0;
    ASSERT_TRUE(TextReportPrinter::Print(entries, index, page, text, 1000));
    EXPECT_EQ(page.elements[3].y, 0);
}

TEST(TextReport, AnEmptyHistoryPrintsNothing)
{
    TextPage page = TextPage::ForPrinter(22, 2200, 3300, 300, 2.0f);
    std::size_t index = 0;
    EXPECT_FALSE(TextReportPrinter::Print({}, index, page, PrinterText(Metrics()), 0));
    EXPECT_EQ(FormatEntryNumber(42), "00000000042");
    // The largest 32-bit number has ten digits, so eleven places hold any entry number.
    EXPECT_EQ(FormatEntryNumber(4294967295u), "04294967295");
}

TEST(ParamListPage, AnItemTakesOneLineHeightPerLineOfItsDescription)
{
    TextPage page = TextPage::ForPrinter(22, 2200, 3300, 300, 2.0f); // 396 high: 18 pitches
    const PrinterText text(Metrics(), "Parameters", "Demo", "15.12.26 07:00:00");
    const std::vector<ParamListLine> lines = {
        {1, "Speed", "12", "", nullptr}, {2, "Upper\nmiddle\nlower", "on", "", nullptr}, {3, "Flow", "7 l/min", "", nullptr}};
    std::size_t index = 0;
    ParamListPrintSpec layout;
    layout.controlWidth = 100;
    // The first column has no width and no line has a picture, which leaves three text elements
    // per item.
    layout.columnWidths = {0, 20, 50, 30};
    ASSERT_TRUE(ParamListPrinter::Print(layout, lines, index, page, text));
    EXPECT_EQ(index, lines.size());
    // After the header's five elements, three per item: number, description, value.
    ASSERT_EQ(page.elements.size(), 5u + 3 * lines.size());
    const PrintTextElement& single = page.elements[6];
    EXPECT_EQ(single.y, 66);
    EXPECT_EQ(single.height, 22);
    const PrintTextElement& triple = page.elements[9];
    EXPECT_EQ(triple.text, "Upper\nmiddle\nlower");
    EXPECT_EQ(triple.y, 88);
    EXPECT_EQ(triple.lines, 3);
    EXPECT_EQ(triple.lineHeight, 16);
    // Several lines use the line height of 16, not the pitch of 22. The item takes 48, so the
    // third one starts at 88 + 48 = 136.
    EXPECT_EQ(triple.height, 3 * 16);
    EXPECT_EQ(page.elements[8].height, 22) << "the number stays one line";
    EXPECT_EQ(page.elements[12].y, 88 + 3 * 16) << "the next item starts below all three lines";

    // A page that is full stops before the item that no longer fits, and the next page goes on.
    const std::vector<ParamListLine> many(20, ParamListLine{5, "Level", "3", "", nullptr});
    index = 0;
    ASSERT_TRUE(ParamListPrinter::Print(layout, many, index, page, text));
    // The last item sits at 66 + 13 x 22 = 352. The next, at 374, would end exactly at 396, and
    // the comparison is strict.
    EXPECT_EQ(index, 14u); // from y = 66 while y + 22 < 396
    ASSERT_TRUE(ParamListPrinter::Print(layout, many, index, page, text));
    EXPECT_EQ(page.elements[0].y, 0) << "no header on the next page";
    EXPECT_EQ(index, many.size());
    EXPECT_FALSE(ParamListPrinter::Print(layout, many, index, page, text));
}

TEST(ParamListPage, TheColumnsFollowTheControlsWidthsMaskAndFormatText)
{
    TextPage page = TextPage::ForPrinter(22, 2200, 3300, 300, 2.0f); // 264 x 396
    const PrinterText text(Metrics());
    auto picture = std::make_shared<PrintPicture>();
    const std::vector<ParamListLine> lines = {{42, "Speed", "12.5", "m/s", picture}, {7, "Mode", "on", "", nullptr}};
    struct Case {
        std::array<int32_t, 4> widths;
        std::string mask;
        bool formatText;
        std::array<int32_t, 4> x; // picture, number, description, value
        std::array<int32_t, 4> w;
        std::string number, value;
    };
    // The page's 264 pixels less 30 for the gaps share out like the control's 400.
    const Case cases[] = {
        {{40, 60, 200, 100}, "", false, {0, 33, 78, 205}, {23, 35, 117, 58}, "42", "12.5"},
        {{1, 100, 100, 200}, "#####", true, {0, 10, 78, 146}, {0, 58, 58, 117}, "00042", "12.5 m/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        ParamListPrintSpec layout;
        layout.controlWidth = 400;
        layout.columnWidths = c.widths;
        layout.digitMask = c.mask;
        layout.showFormatText = c.formatText;
        std::size_t index = 0;
        ASSERT_TRUE(ParamListPrinter::Print(layout, lines, index, page, text));
        // The picture is placed even when its column has shrunk to 0, as in the second case.
        ASSERT_EQ(page.pictures.size(), 1u) << "only the parameter with a picture";
        EXPECT_EQ(page.pictures[0].x, c.x[0]);
        EXPECT_EQ(page.pictures[0].width, c.w[0]);
        EXPECT_EQ(page.pictures[0].picture, picture);
        ASSERT_EQ(page.elements.size(), 6u);
        // Column 0 is the picture and has no text element, hence the shift by one between column
        // and element.
        for (std::size_t k = 1; k < 4; ++k) {
            EXPECT_EQ(page.elements[k - 1].x, c.x[k]) << "column " << k;
            EXPECT_EQ(page.elements[k - 1].width, c.w[k]) << "column " << k;
        }
        EXPECT_EQ(page.elements[0].text, c.number);
        EXPECT_EQ(page.elements[2].text, c.value);
        EXPECT_EQ(page.elements[5].text, "on") << "no format text, nothing appended";
    }
}

} // namespace
