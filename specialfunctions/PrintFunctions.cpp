/*
 * Forwards print requests to the project's printer and answers 1 even when there is none, so the
 * answer does not tell whether anything was printed.
 */
#include "specialfunctions/PrintFunctions.h"

#include "project/PrinterAbs.h"

namespace SF {

std::int32_t PrintoutScreen::operator()(const Call&) const
{
    if (m_printer != nullptr) {
        m_printer->PrintScreen();
    }
    return 1;
}

std::int32_t PrintReport::operator()(const Call& call) const
{
    if (m_printer != nullptr) {
        m_printer->PrintReport(call.first.Word());
    }
    return 1;
}

std::int32_t PrintParamList::operator()(const Call& call) const
{
    if (m_printer != nullptr) {
        // The control id is passed in full, whereas a report number is cut to 16 bits.
        m_printer->PrintParamList(m_withHeader, call.first.Value());
    }
    return 1;
}

std::int32_t PrintHistory::operator()(const Call&) const
{
    if (m_printer != nullptr) {
        m_printer->PrintHistory();
    }
    return 1;
}

} // namespace SF
