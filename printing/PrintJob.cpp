/*
 * Runs a print request on a worker thread and passes work that needs the GUI through the host's
 * post function. The base job prints page images through NextPage and DumpPage, while a report job
 * draws recorded pages directly when the host can record them. Await blocks the job's thread for a
 * GUI answer, and the cancel flag ends that wait. A job that was not cancelled posts its finished
 * call last.
 */
#include "printing/PrintJob.h"

#include "printing/PrinterDC.h"
#include "printing/PrinterPage.h"
#include "rendering/LoadingAnimation.h"
#include "utility/Future.h"
#include "utility/SystemMessagePosters.h"

#include <utility>

namespace KTN::Print {

namespace {
// A waiting job looks at the cancel flag between slices, so it notices a cancel after about 50 ms
// at most.
constexpr uint32_t kWaitSliceMs = 50;
}

PrintJob::PrintJob(const PrinterHost& host, PrinterSettings settings, std::string documentName,
                   std::function<void()> finished)
    : m_host(host), m_settings(std::move(settings)), m_documentName(std::move(documentName)),
      m_finished(std::move(finished))
{
}

PrintJob::~PrintJob()
{
    // Cancel comes before Stop, so that a thread waiting in Await is released. The derived
    // destructors do the same first, because the thread calls their overrides and must have ended
    // before their part of the object is gone.
    Cancel();
    Stop();
}

// Must not be called on the GUI thread, which would then wait for a call that it has to run
// itself. The posted call shares the future and may still run after a cancelled wait has returned,
// so it must own what it uses and not refer to the caller's locals.
bool PrintJob::Await(std::function<bool()> call)
{
    if (m_cancelled || !m_host.post) {
        return false;
    }
    const Utility::FutureBool future = Utility::MakeFutureBool();
    m_host.post([future, call = std::move(call)] { future->Set(call()); });
    bool value = false;
    while (!m_cancelled) {
        if (future->WaitFor(kWaitSliceMs, value)) {
            return value;
        }
    }
    return false;
}

void PrintJob::ReportError(const std::string& text)
{
    if (m_host.post && !m_cancelled) {
        m_host.post([text] { SystemMessage::PostError(text, SystemMessage::Action::None); });
    }
}

void PrintJob::ShowBusy()
{
    // The exchange lets the first call alone acquire the animation, so one release at the job's
    // end balances it.
    if (!m_showsBusy.exchange(true)) {
        Rnd::LoadingAnimation::Acquire();
    }
}

void PrintJob::ReportNotReady()
{
    if (m_host.post && !m_cancelled) {
        m_host.post([] { SystemMessage::PostPrinterNotReady(SystemMessage::Action::None); });
    }
}

void PrintJob::ReportInfo(const std::string& text)
{
    if (m_host.post && !m_cancelled) {
        m_host.post([text] { SystemMessage::PostInfo(text); });
    }
}

uint32_t PrintJob::Run()
{
    PrinterPage::BlitPage(*this);
    Finish();
    return 0;
}

void PrintJob::Finish()
{
    // A cancelled job posts nothing; whoever cancels it does the cleaning up.
    if (m_host.post && !m_cancelled) {
        m_host.post(m_finished);
    }
}

PrintScreenJob::~PrintScreenJob()
{
    Cancel();
    Stop();
}

bool PrintScreenJob::NextPage(int32_t& counter)
{
    // One page per job: the first call raises the counter from 0 to 1, and the next one ends the
    // printing.
    if (counter != 0) {
        return false;
    }
    ++counter;
    return true;
}

bool PrintScreenJob::DumpPage(const std::string& path)
{
    auto dump = Host().dumpScreen;
    if (!dump) {
        return false;
    }
    const bool dumped = Await([dump, path] { return dump(path); });
    // A cancelled wait also answers false, but that is no failure to report.
    if (!dumped && !IsCancelled()) {
        ReportError("Print screen failed! Screen is not available.");
    }
    return dumped;
}

PrintReportJob::PrintReportJob(const PrinterHost& host, PrinterSettings settings, std::string documentName,
                               std::function<void()> finished, uint16_t reportScreen)
    : PrintJob(host, std::move(settings), std::move(documentName), std::move(finished)), m_reportScreen(reportScreen)
{
}

PrintReportJob::~PrintReportJob()
{
    Cancel();
    Stop();
}

bool PrintReportJob::NextPage(int32_t& counter)
{
    auto dump = Host().dumpReportPage;
    m_pageReady = false;
    if (!dump) {
        return false;
    }
    // The page is read and drawn in one call on the GUI thread: no page object outlives it, so
    // a job cancelled meanwhile leaves nothing behind on the GUI side.
    const int32_t page = counter;
    const uint16_t screen = m_reportScreen;
    const std::string path = PageImagePath();
    if (!Await([dump, screen, page, path] { return dump(screen, page, path); })) {
        printWidthLimit = 0;
        return false;
    }
    ++counter;
    m_pageReady = true;
    return true;
}

uint32_t PrintReportJob::Run()
{
    // Without a recorder the base class prints page images, and it posts the finished call itself.
    if (!Host().recordReportPage) {
        return PrintJob::Run();
    }
    PrintRecordedPages();
    Finish();
    return 0;
}

void PrintReportJob::PrintRecordedPages()
{
    PrinterDC dc(Host().opener);
    if (!dc.Setup(Settings())) {
        ReportNotReady();
        return;
    }
    const auto record = Host().recordReportPage;
    const uint16_t screen = m_reportScreen;
    bool started = false;
    for (int32_t page = 0; !IsCancelled(); ++page) {
        // The GUI thread fills it; a job cancelled meanwhile leaves it to the call alone.
        auto recorded = std::make_shared<RecordedPage>();
        if (!Await([record, screen, page, recorded] {
                *recorded = record(screen, page);
                return static_cast<bool>(*recorded);
            })) {
            break;
        }
        // The document is opened after the first page was recorded, so a report without pages
        // opens none and shows no busy marker.
        if (!started) {
            ShowBusy();
            if (!Doc().StartDoc(Host().dataFolder + "/print", DocumentName(), dc)) {
                ReportNotReady();
                return;
            }
            started = true;
        }
        const PageScale scale = PrinterPage::ComputeScale(printWidthLimit, dc, recorded->width, recorded->height);
        Doc().StartPage();
        if (!Doc().DrawRecording(dc.leftMargin, dc.topMargin, scale.scaledWidth, scale.scaledHeight, *recorded)) {
            ReportError("Printer: StretchBlt failed");
        }
        Doc().EndPage();
    }
    if (started && !IsCancelled()) {
        PrinterPage::EndDocument(*this, dc);
    }
}

bool PrintReportJob::DumpPage(const std::string& path)
{
    // The image was already written by NextPage; this only confirms it. Clearing the flag makes a
    // second call answer false until another page is ready.
    const bool ready = m_pageReady && path == PageImagePath();
    m_pageReady = false;
    return ready;
}

} // namespace KTN::Print
