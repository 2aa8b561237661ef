#pragma once
// The project's printer as the module factory makes it. The do-nothing variant prints nothing.

namespace KTN::Print {

class PrinterAbs {
public:
    virtual ~PrinterAbs() = default;
    // By how much the size of the language file's print font is scaled: the panel's printer
    // prints at twice the screen's resolution.
    virtual float GetFontScaleFactor() const { return 2.0f; }
    // Reads the printers the panel knows; once, when the GUI runner is made.
    virtual void ReadPrinterList() {}
};

class PrinterNull : public PrinterAbs {};

} // namespace KTN::Print
