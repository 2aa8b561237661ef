/*
 * Prints a job's pages as images into one document. BlitPage sets up the device, has the job dump
 * each page to the same image file, and passes the opened image to StretchToPage, which sends it
 * to the document band by band. EndDocument then closes the document and submits it to a queue if
 * the port has one. The first page is dumped before the document starts, so a job without pages
 * starts none. Cancelling is checked between bands and between pages.
 */
#include "printing/PrinterPage.h"

#include "printing/CupsQueue.h"
#include "printing/PrintJob.h"
#include "printing/PrinterDC.h"
#include "printing/ScreenCapture.h"
#include "utility/Logging.h"
#include "utility/SystemInformation.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace KTN::Print::PrinterPage {

namespace {

constexpr uint16_t kBandBits = 32;
constexpr uint64_t kMemoryFloor = 0x80000;

// Without a memory function the answer is 0, which StretchToPage takes as unknown and does not
// treat as a shortage.
uint64_t AvailableMemoryOf(const PrintJob& job)
{
    return job.Host().availableMemory ? job.Host().availableMemory() : 0;
}

// Dumps the prepared page and opens it; each page keeps its own size.
bool DumpAndOpen(PrintJob& job, ScreenCapture& reader, const std::string& path)
{
    // A failed dump returns without a report from here; only an image that was dumped but cannot
    // be opened is reported below.
    if (!job.DumpPage(path)) {
        return false;
    }
    if (!reader.Open(path)) {
        reader.Close();
        job.ReportError("Printer: Read pixel in printing failed! ");
        return false;
    }
    return true;
}

} // namespace

// The smallest of three ratios wins, and it may enlarge the page. An 800 x 480 page limited to 100
// mm at 11 pixels per millimetre has ratio 1100 / 800 = 1.375, giving 1100 x 660 if the printable
// area has room for that.
PageScale ComputeScale(int32_t printWidthLimitMm, const PrinterDC& dc, int32_t pageWidth, int32_t pageHeight)
{
    if (pageWidth <= 0 || pageHeight <= 0) {
        return {};
    }
    // A limit of zero or less means no limit; the largest double then never wins the minimum.
    const double limit = printWidthLimitMm > 0
                             ? static_cast<double>(printWidthLimitMm) * dc.pixelsPerMm / pageWidth
                             : std::numeric_limits<double>::max();
    const double fitW = static_cast<double>(dc.printableWidth) / pageWidth;
    const double fitH = static_cast<double>(dc.printableHeight) / pageHeight;
    const double scale = std::max(0.0, std::min({limit, fitW, fitH}));
    return {static_cast<int32_t>(pageWidth * scale), static_cast<int32_t>(pageHeight * scale)};
}

bool StretchToPage(PrintJob& job, ScreenCapture& reader, const PrinterDC& dc)
{
    const int32_t width = reader.Width();
    const int32_t height = reader.Height();
    const PageScale scale = ComputeScale(job.printWidthLimit, dc, width, height);
    DocApi& doc = job.Doc();
    // Every way out of the band loop is a break, so EndPage below closes the page even after a
    // failure or a cancel.
    doc.StartPage();
    int32_t y = dc.topMargin;
    std::vector<uint8_t> bits;
    bool ok = true;
    for (const Band& band : PlanBands(width, height)) {
        if (job.IsCancelled()) {
            ok = false;
            break;
        }
        const ScreenCapture::ReadResult read = reader.ReadPixels(band.firstRow, band.rows, kBandBits, bits);
        if (read != ScreenCapture::ReadResult::Read) {
            job.ReportError(read == ScreenCapture::ReadResult::DepthNotSupported
                                ? "Graphic pixel depth not supported!"
                                : "Printer: Read pixel in printing failed! ");
            ok = false;
            break;
        }
        // Each band gets its share of the scaled height, rounded down: 100 of 480 rows at scaled
        // height 660 give 137 pixels. Since y advances by the same amount, bands meet without
        // gaps, and the page may end slightly short of its scaled height. The product is 64-bit to
        // avoid overflow.
        const int32_t bandOut =
            static_cast<int32_t>(static_cast<int64_t>(scale.scaledHeight) * band.rows / height);
        // A band that shrinks to no output rows is skipped and is not an error.
        if (bandOut > 0 && !doc.StretchBlt(dc.leftMargin, y, scale.scaledWidth, bandOut, bits.data(), width,
                                           band.rows, static_cast<int32_t>(TargetStride(width, kBandBits)))) {
            job.ReportError("Printer: StretchBlt failed");
            ok = false;
            break;
        }
        y += bandOut;
        // What is left of the page waits for memory to come back: a printer that cannot take
        // it now ends this page, and the next page is tried afresh.
        const uint64_t free = AvailableMemoryOf(job);
        if (free != 0 && free < kMemoryFloor) {
            job.ReportError("Printer: Not enough memory.");
            ok = false;
            break;
        }
    }
    doc.EndPage();
    return ok;
}

void BlitPage(PrintJob& job)
{
    PrinterDC dc(job.Host().opener);
    if (!dc.Setup(job.Settings())) {
        job.ReportNotReady();
        return;
    }
    int32_t counter = 0;
    if (!job.NextPage(counter)) {
        return;
    }
    const std::string path = job.PageImagePath();
    ScreenCapture reader;
    if (!DumpAndOpen(job, reader, path)) {
        return;
    }
    job.ShowBusy();
    if (IsLogLineEnabled(lq::Logger::Log::Info, "BlitPage")) {
        LogLine(lq::Logger::Log::Info, "BlitPage")
            << "Initially used memory:" << Utility::GetCurrentProcessInfo() << " bytes\n";
    }
    if (!job.Doc().StartDoc(job.Host().dataFolder + "/print", job.DocumentName(), dc)) {
        reader.Close();
        job.ReportNotReady();
        return;
    }
    bool more = true;
    while (more && !job.IsCancelled()) {
        const uint64_t before = AvailableMemoryOf(job);
        // The result is not used: after a failed page the loop still goes on to the next one,
        // unless the job was cancelled.
        StretchToPage(job, reader, dc);
        if (IsLogLineEnabled(lq::Logger::Log::Info, "BlitPage")) {
            LogLine(lq::Logger::Log::Info, "BlitPage")
                << "Required memory for DC: "
                << static_cast<int64_t>(before) - static_cast<int64_t>(AvailableMemoryOf(job)) << "\n";
        }
        // The reader lets go of the image before the next page is dumped to the same path.
        reader.Close();
        // A failed dump or open ends the loop just as the last page does, and the pages printed so
        // far still go to EndDocument.
        more = job.NextPage(counter) && DumpAndOpen(job, reader, path);
    }
    reader.Close();
    // A cancelled job skips EndDocument, so its document is not submitted to a queue.
    if (job.IsCancelled()) {
        return;
    }
    EndDocument(job, dc);
}

void EndDocument(PrintJob& job, const PrinterDC& dc)
{
    if (!job.Doc().EndDoc()) {
        job.ReportNotReady();
        return;
    }
    if (IsLogLineEnabled(lq::Logger::Log::Info, "BlitPage")) {
        LogLine(lq::Logger::Log::Info, "BlitPage") << "Printed " << job.Doc().Pages() << " pages to "
                                                  << job.Doc().Path() << "\n";
    }
    // The queue is looked up only after EndDoc succeeded, because the file at Path() is what gets
    // submitted. With no queue the document simply stays where it was written.
    const std::string queue = job.Host().queueOf ? job.Host().queueOf(dc.Port()) : std::string();
    if (!queue.empty() && !SubmitToQueue(queue, job.Doc().Path(), job.DocumentName())) {
        job.ReportNotReady();
    }
}

} // namespace KTN::Print::PrinterPage
