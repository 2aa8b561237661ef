#pragma once
// The project's printer as the module factory makes it. The do-nothing variant prints nothing.

namespace KTN::Print {

class PrinterAbs {
public:
    virtual ~PrinterAbs() = default;
};

class PrinterNull : public PrinterAbs {};

} // namespace KTN::Print
