// A printer file (".pcl" in "appl/"): loaded by the printer manager as at start-up, then turned
// into a device context whose page must stay inside the paper.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "printing/PrinterCE.h"
#include "printing/PrinterDC.h"

#include <filesystem>

HMI_FUZZ_TARGET(printer_file)
{
    const std::string path = Fuzz::WriteScratchFile("printer/appl/fuzz.pcl", data, size);
    KTN::Print::PrinterHost host;
    host.projectDirectory = std::filesystem::path(path).parent_path().parent_path().string() + "/";
    KTN::Print::PrinterCE printer(host);
    printer.Initialize();
    const auto dc = printer.CreatePrinterDC();
    if (dc) {
        Fuzz::Check(dc->printableWidth >= 0 && dc->printableHeight >= 0, "printable area outside the paper");
        Fuzz::Check(dc->leftMargin >= 0 && dc->topMargin >= 0, "negative margin");
    }
}
