/*
 * Feeds printer names to a selection list by index and finds the row to start on. Names are
 * fetched from the manager at each call through a stored reference, so the manager must outlive
 * this source.
 */
#include "printing/PrinterListSource.h"

#include "printing/PrinterCE.h"

namespace KTN::Print {

PrinterListSource::PrinterListSource(const PrinterCE& printers)
    : ListItemSource(nullptr, 1, static_cast<int>(printers.GetPrinterCount())), m_printers(printers)
{
}

std::string PrinterListSource::ItemText(int index, int column) const
{
    if (index < 0 || index >= ItemCount() || column != 0) {
        return std::string();
    }
    return m_printers.GetPrinterName(static_cast<uint32_t>(index));
}

int PrinterListSource::InitialIndex() const
{
    for (int i = 0; i < ItemCount(); ++i) {
        if (m_printers.GetPrinterName(static_cast<uint32_t>(i)) == m_printers.GetSelectedPrinterName()) {
            return i;
        }
    }
    return 0;
}

} // namespace KTN::Print
