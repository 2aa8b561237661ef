#pragma once
// A print job: one request printed page by page on a worker thread of its own while the GUI keeps
// running. The job touches GUI objects only through calls posted to the GUI thread; the calls it
// needs an answer from are awaited, and a cancelled job (shut-down) stops waiting at once, so
// closing the runtime during a print never hangs.

#include "printing/DocApi.h"
#include "printing/PrinterHost.h"
#include "printing/PrinterSettings.h"
#include "utility/WorkerThread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace KTN::Print {

class ScreenCapture;

class PrintJob : public WorkerThread {
public:
    // `finished` runs on the GUI thread when the job's thread has done its last work.
    PrintJob(const PrinterHost& host, PrinterSettings settings, std::string documentName,
             std::function<void()> finished);
    ~PrintJob() override;

    // Makes every wait of the job answer false from now on; the thread then ends quickly.
    void Cancel() { m_cancelled = true; }
    bool IsCancelled() const { return m_cancelled; }

    // Prepares the next page (`counter` counts the pages prepared so far); false when none.
    virtual bool NextPage(int32_t& counter) = 0;
    // Writes the prepared page's image to `path` on the GUI thread; false when there is none.
    virtual bool DumpPage(const std::string& path) = 0;

    // Runs the call on the GUI thread and waits for its answer; false when cancelled.
    bool Await(std::function<bool()> call);
    // Posts a message text (system message "%1") from the GUI thread.
    void ReportError(const std::string& text);
    // Posts "Printer not ready !" from the GUI thread.
    void ReportNotReady();
    // Posts an information text from the GUI thread.
    void ReportInfo(const std::string& text);

    const PrinterHost& Host() const { return m_host; }
    // Where the page image of the job's pages is written: "page.bmp" in the data folder.
    std::string PageImagePath() const { return m_host.dataFolder + "/page.bmp"; }
    const PrinterSettings& Settings() const { return m_settings; }
    const std::string& DocumentName() const { return m_documentName; }
    DocApi& Doc() { return m_doc; }

    // The busy marker is shown once the first page image is taken, so that the display's image
    // never carries it; the job's end hides it again when it was shown.
    void ShowBusy();
    bool ShowsBusy() const { return m_showsBusy; }

    // Millimetres; 0 = no limit (report pages set it).
    int32_t printWidthLimit = 0;

protected:
    uint32_t Run() override;
    void RequestStop() override {}
    // Posts the job's end to the GUI thread (not when cancelled).
    void Finish();

private:
    PrinterHost m_host;
    PrinterSettings m_settings;
    std::string m_documentName;
    std::function<void()> m_finished;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_showsBusy{false};
    DocApi m_doc;
};

// Prints the display's image as it is when the page is dumped (pop-ups included).
class PrintScreenJob : public PrintJob {
public:
    using PrintJob::PrintJob;
    ~PrintScreenJob() override;
    bool NextPage(int32_t& counter) override;
    bool DumpPage(const std::string& path) override;
};

// Prints a report screen, one page per file of the screen (the screen's own file, then the files
// with the page numbers 1, 2, ...) up to the first page that is missing.
class PrintReportJob : public PrintJob {
public:
    PrintReportJob(const PrinterHost& host, PrinterSettings settings, std::string documentName,
                   std::function<void()> finished, uint16_t reportScreen);
    ~PrintReportJob() override;
    bool NextPage(int32_t& counter) override;
    bool DumpPage(const std::string& path) override;

protected:
    // Recorded pages where the host records them, else page images.
    uint32_t Run() override;

private:
    // Each page recorded on the GUI thread and drawn into the document at its resolution.
    void PrintRecordedPages();

    uint16_t m_reportScreen;
    // The page image that NextPage made and DumpPage has not handed on yet.
    bool m_pageReady = false;
};

} // namespace KTN::Print
