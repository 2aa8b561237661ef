#pragma once
// The page loop of a print job and the transfer of one page image to the printer in bands.

#include <cstdint>

namespace KTN::Print {

class PrintJob;
class PrinterDC;
class ScreenCapture;

struct PageScale {
    int32_t scaledWidth = 0;
    int32_t scaledHeight = 0;
};

namespace PrinterPage {

// The largest scale at which the page fits the printable area (and the job's print width limit).
PageScale ComputeScale(int32_t printWidthLimitMm, const PrinterDC& dc, int32_t pageWidth, int32_t pageHeight);
// Prints every page of the job into one document.
void BlitPage(PrintJob& job);
// Ends the job's document and hands it to the print queue of the printer's port, if any; a
// failure is reported as the printer not being ready.
void EndDocument(PrintJob& job, const PrinterDC& dc);
// Prints the page the reader holds, band by band from its top; false when a band failed.
bool StretchToPage(PrintJob& job, ScreenCapture& reader, const PrinterDC& dc);

} // namespace PrinterPage

} // namespace KTN::Print
