#pragma once
// The print functions: each hands its request to the project's printer, which starts the job or
// tells the operator why it cannot.

#include "specialfunctions/FunctionCall.h"

#include <cstdint>

namespace KTN::Print {
class PrinterAbs;
}

namespace SF {

// 0x0314, 0x0315: prints the screen.
class PrintoutScreen {
public:
    explicit PrintoutScreen(KTN::Print::PrinterAbs* printer) : m_printer(printer) {}
    std::int32_t operator()(const Call& call) const;

private:
    KTN::Print::PrinterAbs* m_printer;
};

// 0x030D: prints the report screen of argument 1 (16 bits).
class PrintReport {
public:
    explicit PrintReport(KTN::Print::PrinterAbs* printer) : m_printer(printer) {}
    std::int32_t operator()(const Call& call) const;

private:
    KTN::Print::PrinterAbs* m_printer;
};

// 0x0321 (with its header), 0x0322 (without): prints the parameter list control of argument 1.
class PrintParamList {
public:
    PrintParamList(KTN::Print::PrinterAbs* printer, bool withHeader) : m_printer(printer), m_withHeader(withHeader) {}
    std::int32_t operator()(const Call& call) const;

private:
    KTN::Print::PrinterAbs* m_printer;
    bool m_withHeader;
};

// 0x0300: prints the alarm history.
class PrintHistory {
public:
    explicit PrintHistory(KTN::Print::PrinterAbs* printer) : m_printer(printer) {}
    std::int32_t operator()(const Call& call) const;

private:
    KTN::Print::PrinterAbs* m_printer;
};

// 0x0320: the printer-choice button carries the choice itself; the function only answers 1.

} // namespace SF
