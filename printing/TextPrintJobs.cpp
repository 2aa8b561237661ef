/*
 * Runs a text printout from fetching its lines to queueing the finished document. Run calls the
 * derived job's Fetch, which waits for the GUI thread, and then PrintPages, which sets up the
 * printer, measures the font and alternates Layout and WritePage until the lines are used up. The
 * line index is the only state carried from page to page, and Layout moves it forward. Layout
 * works in page units, and WritePage alone converts them to printer pixels.
 */
#include "printing/TextPrintJobs.h"

#include "printing/CupsQueue.h"
#include "printing/PrintFont.h"
#include "printing/PrinterDC.h"
#include "printing/TextReportPrinter.h"

#include <cairo.h>

#include <ctime>
#include <memory>

namespace KTN::Print {

namespace {

// The print font's size as a share of the report's line height: a line is printed two pitches
// high, so the text takes about a third of it, as the panel's 12-point print font does.
constexpr double kFontShare = 0.375;

int32_t Advance(cairo_t* cr, const char* text)
{
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, text, &extents);
    // Adding a half before the cast rounds to the nearest whole unit.
    return static_cast<int32_t>(extents.x_advance + 0.5);
}

// The lines the host gives on the GUI thread. The call holds no part of the job: a cancelled job
// stops waiting and may be gone before the GUI thread gets to it.
template <class Line>
std::vector<Line> FetchOnGuiThread(PrintJob& job, const std::function<std::vector<Line>()>& fetch)
{
    auto lines = std::make_shared<std::vector<Line>>();
    // An unset callback or a wait that fails gives an empty list, which both jobs treat as nothing
    // to print.
    if (!fetch || !job.Await([fetch, lines] {
            *lines = fetch();
            return true;
        })) {
        return {};
    }
    return std::move(*lines);
}

} // namespace

TextPrintJob::~TextPrintJob()
{
    Cancel();
    Stop();
}

TextMetrics TextPrintJob::MeasureFont()
{
    TextMetrics metrics;
    metrics.lineHeight = kLineHeight;
    // Text is only measured here, never drawn, so a single pixel is enough.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // Without a print font, cairo's default face is measured.
    if (cairo_font_face_t* face = PrintFont::Face()) {
        cairo_set_font_face(cr, face);
    }
    cairo_set_font_size(cr, kLineHeight * kFontShare);
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The averages are rounded up, so that a column planned from them is not too narrow: an
    // advance of 200 over the 62 characters gives 261 / 62 = 4.
    metrics.averageCharWidth = (Advance(cr, letters) + 61) / 62;
    metrics.starWidth = Advance(cr, "*");
    metrics.digitWidth = (Advance(cr, "1234567890") + 9) / 10;
    metrics.dateWidth = Advance(cr, "88.88.88 88:88:88");
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return metrics;
}

bool TextPrintJob::WritePage(DocApi& doc, const PrinterDC& dc, const TextPage& page)
{
    // The height is the divisor of the scale below, so it is tested before a page is started.
    if (page.height <= 0 || !doc.StartPage()) {
        return false;
    }
    const double scale = static_cast<double>(dc.printableHeight) / page.height;
    auto at = [scale](int32_t v) { return static_cast<int32_t>(v * scale + 0.5); };
    bool ok = true;
    for (const PrintTextElement& e : page.elements) {
        const int32_t lines = e.lines > 0 ? e.lines : 1;
        // AddLine leaves the line height at 0, so such elements use their full height for their
        // one line.
        const int32_t lineHeight = e.lineHeight > 0 ? e.lineHeight : e.height / lines;
        for (int32_t i = 0; i < lines; ++i) {
            // A text of several lines is split at its line ends.
            std::string line = e.text;
            if (lines > 1) {
                std::size_t start = 0;
                for (int32_t n = 0; n < i && start != std::string::npos; ++n) {
                    start = e.text.find('\n', start);
                    start = start == std::string::npos ? start : start + 1;
                }
                line = start == std::string::npos ? std::string() : e.text.substr(start, e.text.find('\n', start) - start);
            }
            // The call stands before "&& ok" so that the remaining elements are still drawn after
            // one has failed.
            ok = doc.DrawText(dc.leftMargin + at(e.x), dc.topMargin + at(e.y + i * lineHeight), at(e.width),
                              at(lineHeight), e.alignment, line, at(kLineHeight) * kFontShare) &&
                 ok;
        }
    }
    for (const PrintPictureElement& e : page.pictures) {
        if (e.picture) {
            ok = doc.DrawPicture(dc.leftMargin + at(e.x), dc.topMargin + at(e.y), at(e.width), at(e.height),
                                 *e.picture) &&
                 ok;
        }
    }
    // EndPage runs even after a failed element, so a started page is ended in either case.
    return doc.EndPage() && ok;
}

uint32_t TextPrintJob::Run()
{
    if (Fetch()) {
        PrintPages();
    }
    // Finish is reached on every outcome, including an empty fetch and a cancelled job.
    Finish();
    return 0;
}

bool TextPrintJob::PrintPages()
{
    PrinterDC dc(Host().opener);
    if (!dc.Setup(Settings())) {
        ReportNotReady();
        return false;
    }
    const TextMetrics metrics = MeasureFont();
    const TextPage blank =
        TextPage::ForPrinter(metrics.Pitch(), dc.printableWidth, dc.printableHeight, dc.pixelsPerInch, 2.0f);
    if (blank.lines <= 0) {
        ReportNotReady();
        return false;
    }
    const std::string title = Title();
    // An empty title selects the constructor that leaves the header off.
    const PrinterText text = title.empty() ? PrinterText(metrics)
                                           : PrinterText(metrics, title, Host().projectName,
                                                         FormatReportTime(std::time(nullptr)));
    ShowBusy();
    if (!Doc().StartDoc(Host().dataFolder + "/print", DocumentName(), dc)) {
        ReportNotReady();
        return false;
    }
    std::size_t index = 0;
    while (!IsCancelled()) {
        TextPage page = blank;
        const std::size_t first = index;
        // A page too small for a single entry would be laid out empty for ever.
        if (!Layout(index, page, text) || index == first) {
            break;
        }
        if (!WritePage(Doc(), dc, page)) {
            ReportError("Printer: StretchBlt failed");
            break;
        }
    }
    // A job found cancelled here returns without ending or queueing the document, and without a
    // message.
    if (IsCancelled() || !Doc().EndDoc()) {
        if (!IsCancelled()) {
            ReportNotReady();
        }
        return false;
    }
    // With no queue name the document is not submitted, and the job still counts as successful.
    const std::string queue = Host().queueOf ? Host().queueOf(dc.Port()) : std::string();
    if (!queue.empty() && !SubmitToQueue(queue, Doc().Path(), DocumentName())) {
        ReportNotReady();
        return false;
    }
    return true;
}

HistoryPrintJob::~HistoryPrintJob()
{
    // The job's thread calls this class's overrides and uses its lines, so it must stop before
    // these members are destroyed. The base destructor would stop it too late.
    Cancel();
    Stop();
}

bool HistoryPrintJob::Fetch()
{
    const auto limit = Host().historyCharacterLimit;
    if (limit) {
        // The result lives in shared storage because the GUI thread may write it after a cancelled
        // job has gone. If the wait fails, the limit stays 0, which means one line per entry.
        auto shared = std::make_shared<uint32_t>(0);
        if (Await([limit, shared] {
                *shared = limit();
                return true;
            })) {
            m_characterLimit = *shared;
        }
    }
    m_lines = FetchOnGuiThread(*this, Host().historyLines);
    if (m_lines.empty()) {
        // The request prints no page: the operator would otherwise wait for a document.
        ReportInfo("Print history: the alarm history has no entries, nothing is printed");
    }
    return !m_lines.empty();
}

bool HistoryPrintJob::Layout(std::size_t& index, TextPage& page, const PrinterText& text) const
{
    return TextReportPrinter::Print(m_lines, index, page, text, m_characterLimit);
}

ParamListPrintJob::ParamListPrintJob(const PrinterHost& host, PrinterSettings settings, std::string documentName,
                                     std::function<void()> finished, bool withHeader, ParamListPrintSpec layout)
    : TextPrintJob(host, std::move(settings), std::move(documentName), std::move(finished)), m_withHeader(withHeader),
      m_layout(std::move(layout))
{
}

ParamListPrintJob::~ParamListPrintJob()
{
    // Stopped here for the same reason as in the history job: the layout and lines are still in
    // use by the thread.
    Cancel();
    Stop();
}

bool ParamListPrintJob::Fetch()
{
    const auto lines = Host().paramListLines;
    const ParamListPrintSpec layout = m_layout;
    std::function<std::vector<ParamListLine>()> fetch;
    if (lines) {
        // The callback and the layout are captured by value, so the call does not reach into the
        // job. Without a callback, fetch stays unset and the list comes back empty.
        fetch = [lines, layout] { return lines(layout); };
    }
    m_lines = FetchOnGuiThread(*this, fetch);
    return !m_lines.empty();
}

bool ParamListPrintJob::Layout(std::size_t& index, TextPage& page, const PrinterText& text) const
{
    // The printer advances index past the lines it placed, and PrintPages ends the job when it has
    // not moved.
    return ParamListPrinter::Print(m_layout, m_lines, index, page, text);
}

} // namespace KTN::Print
