#pragma once
// The demo's printer: "appl/demo.pcl" (A4 portrait, 10 mm margins, port "LPT1:"), a "Print"
// button on Overview that prints the screen into the data folder's "print/", and beside it the
// selected printer with its port and a marker that blinks while a print runs.

#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenFile.h"

#include <filesystem>
#include <map>
#include <string>

namespace Demo {

// The button and the printer's state on the Overview screen.
void AddPrintButton(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags);
// The texts (ids 600-649) and the operator's right to print.
void AddPrintingTexts(std::map<uint32_t, std::string>& texts, ProjectWriter::PermissionSection& permissions);
// Writes "appl/demo.pcl" into the project folder.
void WritePrinterFile(const std::filesystem::path& projectFolder);

} // namespace Demo
