#pragma once
// The text page printouts, the alarm history and the parameter list: their lines are taken on the
// GUI thread, then laid out as text report pages (the header on the first) and written as text
// into the document, page by page, on the job's thread. Nothing to list prints nothing.

#include "printing/ParamListPrinter.h"
#include "printing/PrintJob.h"
#include "printing/TextPage.h"

#include <string>
#include <vector>

namespace KTN::Print {

class PrinterDC;

class TextPrintJob : public PrintJob {
public:
    // The report font's line height in page units (its pitch is 11/8 of it).
    static constexpr int32_t kLineHeight = 16;

    using PrintJob::PrintJob;
    ~TextPrintJob() override;
    // Text pages have no page image.
    bool NextPage(int32_t&) override { return false; }
    bool DumpPage(const std::string&) override { return false; }

    // The metrics of the report font at kLineHeight, measured with the document's font.
    static TextMetrics MeasureFont();
    // Writes the laid-out page into the document, scaled from page units to the printable area.
    static bool WritePage(DocApi& doc, const PrinterDC& dc, const TextPage& page);

protected:
    uint32_t Run() override;
    // Takes the lines to print from the GUI thread; false when there are none (or cancelled).
    virtual bool Fetch() = 0;
    // Lays out the page from line `index` on; false when nothing is left.
    virtual bool Layout(std::size_t& index, TextPage& page, const PrinterText& text) const = 0;
    // The header's title; empty: no header.
    virtual std::string Title() const = 0;

private:
    bool PrintPages();
};

class HistoryPrintJob final : public TextPrintJob {
public:
    using TextPrintJob::TextPrintJob;
    ~HistoryPrintJob() override;

protected:
    bool Fetch() override;
    bool Layout(std::size_t& index, TextPage& page, const PrinterText& text) const override;
    std::string Title() const override { return "History"; }

private:
    std::vector<HistoryLine> m_lines;
    uint32_t m_characterLimit = 0;
};

class ParamListPrintJob final : public TextPrintJob {
public:
    ParamListPrintJob(const PrinterHost& host, PrinterSettings settings, std::string documentName,
                      std::function<void()> finished, bool withHeader, ParamListPrintSpec layout);
    ~ParamListPrintJob() override;

protected:
    bool Fetch() override;
    bool Layout(std::size_t& index, TextPage& page, const PrinterText& text) const override;
    std::string Title() const override { return m_withHeader ? m_layout.title : std::string(); }

private:
    bool m_withHeader;
    ParamListPrintSpec m_layout;
    std::vector<ParamListLine> m_lines;
};

} // namespace KTN::Print
