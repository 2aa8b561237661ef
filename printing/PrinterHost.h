#pragma once
// What the printer manager reaches of the running program, filled by the module factory: the
// project's folders and name, the GUI thread, the display's image and the system values. Tests
// fill it with their own folders and a GUI thread of their own.

#include "printing/ParamListPrinter.h"
#include "printing/PrinterDC.h"
#include "printing/RecordedPage.h"
#include "printing/TextReportPrinter.h"
#include "utility/MemoryProvider.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TagValue;

namespace KTN::Print {

struct PrinterHost {
    // The project folder, ending with a separator.
    std::string projectDirectory;
    std::string dataFolder;
    // The project file name without extension.
    std::string projectName;
    // The printer the project header names (empty: the first printer file).
    std::string configuredPrinter;
    // The tag whose text names each document; -1: the documents are named "VRNW Document".
    int32_t documentTag = -1;
    // Runs the call on the GUI thread, in posting order.
    std::function<void(std::function<void()>)> post;
    // GUI thread: writes the display's image as a 16-bit BMP file; false without a screen.
    std::function<bool(const std::string& path)> dumpScreen;
    // GUI thread: writes page `page` of report screen `screenId` as a 16-bit BMP file; false when
    // the report has no such page.
    std::function<bool(uint16_t screenId, int32_t page, const std::string& path)> dumpReportPage;
    // GUI thread: page `page` of report screen `screenId` recorded through the drawing calls;
    // empty when the report has no such page. Without it, report pages print as page images.
    std::function<RecordedPage(uint16_t screenId, int32_t page)> recordReportPage;
    // Every value of a system value id in the project (a project may define one id more than
    // once); none when the project does not define it.
    std::function<std::vector<TagValue*>(uint32_t id)> systemValues;
    PrinterDC::Opener opener = PrinterDC::ProfileOpener();
    // GUI thread: the alarm history's entries as the printout lists them, in the history's order.
    std::function<std::vector<HistoryLine>()> historyLines;
    // GUI thread: the number of characters from which a history message takes a line of its own
    // (the average length of the error texts); none: 0.
    std::function<uint32_t()> historyCharacterLimit;
    // GUI thread: what the parameter-list control of the id on the current main screen gives the
    // printout; none when the screen has no such control.
    std::function<std::optional<ParamListPrintSpec>(uint32_t controlId)> paramListSpec;
    // GUI thread: the shown parameters of the control's list, with their values now, in the
    // list's order.
    std::function<std::vector<ParamListLine>(const ParamListPrintSpec& layout)> paramListLines;
    // Free memory in bytes (0: not known); a page stops when it falls below 512 KiB.
    std::function<uint64_t()> availableMemory = [] { return Utility::SystemMemory().GetAvailableMemory(); };
    // The print queue a port is mapped to; empty (or no function): the print folder only.
    std::function<std::string(const std::string& port)> queueOf;
};

} // namespace KTN::Print
