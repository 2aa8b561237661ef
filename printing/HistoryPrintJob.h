#pragma once
// The alarm history printout: the entries are taken on the GUI thread, then laid out as text
// report pages (the header on the first) and written as text into the document, page by page,
// on the job's thread. An empty history prints nothing.

#include "printing/PrintJob.h"
#include "printing/TextPage.h"

#include <vector>

namespace KTN::Print {

class PrinterDC;

class HistoryPrintJob : public PrintJob {
public:
    // The report font's line height in page units (its pitch is 11/8 of it).
    static constexpr int32_t kLineHeight = 16;

    using PrintJob::PrintJob;
    ~HistoryPrintJob() override;
    // Text pages have no page image.
    bool NextPage(int32_t&) override { return false; }
    bool DumpPage(const std::string&) override { return false; }

    // The metrics of the report font at kLineHeight, measured with the document's font.
    static TextMetrics MeasureFont();
    // Writes the laid-out page into the document, scaled from page units to the printable area.
    static bool WritePage(DocApi& doc, const PrinterDC& dc, const TextPage& page);

protected:
    uint32_t Run() override;

private:
    bool PrintLines(const std::vector<HistoryLine>& lines);
};

} // namespace KTN::Print
