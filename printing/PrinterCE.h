#pragma once
// The runtime's one printer manager: the printers the project offers (one ".pcl" printer file
// each in the project's "appl/" folder), the selected printer's settings, its publication in
// system values 135 and 136, and the print jobs of the print special functions, one at a time.
// Everything here runs on the GUI thread except the jobs themselves.

#include "objects/actions/ActionServiceInterfaces.h"
#include "printing/PrinterHost.h"
#include "printing/PrinterSettings.h"
#include "project/PrinterAbs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DisplayableValue;
class ScreenObjectCommon;

namespace KTN::Print {

class PrintJob;
class PrinterDC;

class PrinterCE : public PrinterAbs, public PrinterChoiceAbs {
public:
    enum BusyKind : int32_t { Idle = 0, Report = 1, History = 2, ParamList = 3, Screen = 4 };
    static constexpr uint32_t PrintingValue = 128;
    static constexpr uint32_t PrinterNameValue = 135;
    static constexpr uint32_t PrinterPortValue = 136;

    using HostMaker = std::function<PrinterHost(ProjectRoot&)>;

    explicit PrinterCE(PrinterHost host);
    // The host is made from the project once the runner hands it over (SetProject).
    explicit PrinterCE(HostMaker makeHost);
    ~PrinterCE() override;
    PrinterCE(const PrinterCE&) = delete;
    PrinterCE& operator=(const PrinterCE&) = delete;

    bool Initialize() { return ReadPrinterList(true, std::string()); }
    bool LoadPrinter(const std::string& name) { return ReadPrinterList(false, name); }
    bool ReadPrinterList(bool fillList, const std::string& name);

    // PrinterAbs
    void SetProject(ProjectRoot& root) override;
    void ReadPrinterList() override { Initialize(); }
    bool IsBusy() const override { return m_busy != Idle; }
    void PrintScreen() override;
    void PrintReport(uint16_t reportScreen) override;
    void PrintParamList(bool withHeader, uint32_t controlId) override;
    void PrintHistory() override;

    // PrinterChoiceAbs: the printer-choice button opens the printer selection list.
    void RunButtonCommand(CGUIObject* button) override;
    // The selected printer's name as a value (the selection list writes into it).
    DisplayableValue* GetValue() override { return m_selectedValue.get(); }
    // The name written into the selected value loads that printer.
    void SetText(const std::string& text) override;
    // The printer selection list (PrinterListSource) over the selected value; the name chosen
    // there is loaded once the value has it (GUI thread).
    void OpenPrinterList(ScreenObjectCommon* owner);

    const std::string& GetSelectedPrinterName() const { return m_selected; }
    const std::string& GetPrinterName(uint32_t index) const;
    uint32_t GetPrinterCount() const { return static_cast<uint32_t>(m_list.size()); }
    const std::string& GetSelectedPrinterText() const { return m_selectedText; }
    const PrinterSettings& Settings() const { return m_settings; }
    int32_t BusyKindNow() const { return m_busy; }
    // A device context from the selected printer's settings; null when none can be made.
    std::unique_ptr<PrinterDC> CreatePrinterDC() const;
    void PublishSelectedPrinter();
    // GUI thread, when the running job's thread has ended.
    void PrintFinished();

private:
    // The configured printer's file, or the first of `found` (said once) when none matches it.
    std::string ConfiguredOrFirstFile(const std::vector<std::string>& found) const;
    bool ReadFile(const std::string& folder, const std::string& fileName);
    std::vector<std::string> ListPrinterFiles(const std::string& folder) const;
    bool StartJob(BusyKind kind, bool withHeader = true, uint16_t reportScreen = 0,
                  const ParamListPrintSpec* layout = nullptr);
    void SetSystemValue(uint32_t id, const std::string& text) const;
    std::string PrepareDocumentName() const;

    HostMaker m_makeHost;
    PrinterHost m_host;
    PrinterSettings m_settings;
    std::string m_selected;
    std::string m_selectedText;
    std::string m_requested;
    std::vector<std::string> m_list;
    bool m_loaded = false;
    int32_t m_busy = Idle;
    std::unique_ptr<DisplayableValue> m_selectedValue;
    // Hears the selection list write the selected value.
    class SelectionObserver;
    std::unique_ptr<SelectionObserver> m_selectionObserver;
    std::unique_ptr<PrintJob> m_job;
    // Lets a finished-job call that arrives after the manager is gone do nothing.
    std::shared_ptr<PrinterCE*> m_self;
};

} // namespace KTN::Print
