#pragma once
// The demo's printers: "appl/demo.pcl" (A4 portrait, 10 mm margins, port "LPT1:") and
// "appl/office.pcl" (Letter landscape, port "USB:"); a "Print" button on Overview that prints the
// screen into the data folder's "print/", and beside it the selected printer with its port and a
// marker that blinks while a print runs. On Settings, "Printer" opens the printer list (the
// chosen printer and its port beside it) and "Report" prints the three-page report screen, with the
// same marker below it. The project header names "demo" as the project's printer, and the
// printer's name (system value 135) as the tag that names each document.

#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenFile.h"

#include <filesystem>
#include <map>
#include <string>

namespace Demo {

// The report screen; its pages 2 and 3 are the files "Report%1.scr" and "Report%2.scr".
constexpr uint16_t kReportScreen = 28;

// The button and the printer's state on the Overview screen.
void AddPrintButton(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags);
// The printer choice and the report button on the Settings screen.
void AddPrinterChoice(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags);
// "Print list": prints the parameter list control of the object id on its screen, with the
// header, as the control shows it.
void AddParameterListPrint(ProjectWriter::ScreenFile& screen, uint32_t listObject, PixelRect rect);
// The report screen's first page, in the screen table.
void AddReportScreen(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags);
// The report's further pages, written beside it once the project folder is written.
void WriteReportPages(const ProjectWriter::ProjectFolder& demo, const std::filesystem::path& projectFolder,
                      const ProjectWriter::CommunicationProjectTags& tags);
// The texts (ids 600-649) and the operator's right to print.
void AddPrintingTexts(std::map<uint32_t, std::string>& texts, ProjectWriter::PermissionSection& permissions);
// Writes "appl/demo.pcl" and "appl/office.pcl" into the project folder.
void WritePrinterFile(const std::filesystem::path& projectFolder);

} // namespace Demo
