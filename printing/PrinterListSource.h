#pragma once
// The printers of the printer manager as the items of the printer selection list: one column of
// printer names in the manager's order, the selected printer chosen first. The count is taken
// when the source is made; the list shows it while the dialog is open.

#include "controls/lists/ListItemSource.h"

namespace KTN::Print {

class PrinterCE;

class PrinterListSource final : public ListItemSource {
public:
    explicit PrinterListSource(const PrinterCE& printers);
    std::string ItemText(int index, int column) const override;
    // The first name equal to the selected printer's, byte for byte; 0 when none is.
    int InitialIndex() const override;

private:
    const PrinterCE& m_printers;
};

} // namespace KTN::Print
