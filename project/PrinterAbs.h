#pragma once
// The project's printer as the module factory makes it. The do-nothing variant prints nothing.

#include <cstdint>

class ProjectRoot;

namespace KTN::Print {

class PrinterAbs {
public:
    virtual ~PrinterAbs() = default;
    // By how much the size of the language file's print font is scaled: the panel's printer
    // prints at twice the screen's resolution.
    virtual float GetTextScale() const { return 2.0f; }
    float GetFontScaleFactor() const { return GetTextScale(); }
    // The project the printer prints for; handed over by the GUI runner before ReadPrinterList.
    virtual void SetProject(ProjectRoot& /*root*/) {}
    // Reads the printers the panel knows; once, when the GUI runner is made.
    virtual void ReadPrinterList() {}
    virtual bool IsBusy() const { return false; }
    // The print requests of the special functions; each starts one job, or tells the operator
    // why it cannot.
    virtual void PrintScreen() {}
    virtual void PrintReport(uint16_t /*reportScreen*/) {}
    virtual void PrintParamList(bool /*withHeader*/, uint32_t /*controlId*/) {}
    virtual void PrintHistory() {}
};

class PrinterNull : public PrinterAbs {};

} // namespace KTN::Print
