#include "examples/demo/DemoPrinting.h"

#include "examples/demo/DemoUnits.h"

#include "tools/projectwriter/PrinterFileWriter.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <iterator>
#include <string>

namespace Demo {

namespace {

constexpr uint16_t kPrintScreenFunction = 0x0314;
constexpr uint32_t kPrintText = 600;
constexpr uint32_t kPrintingText = 601;
constexpr uint32_t kPrinterText = 602;
constexpr uint32_t kReportText = 603;
constexpr uint32_t kReportTitleText = 604;
// 605-607: the captions of the report's three pages.
constexpr uint32_t kReportPageText = 605;

// The name of the project's printer in the tag name table.
constexpr uint32_t kPrinterNameId = 0xFFFF0600;

constexpr uint16_t kPrintParamListFunction = 0x0321;
constexpr uint32_t kParamListPrintText = 608;
// The report's caption of its printer, and the names of the process values on its pages.
constexpr uint32_t kReportPrinterText = 609;
constexpr uint32_t kReportValueText = 610;

constexpr uint16_t kSelectPrinterFunction = 0x0320;
constexpr uint16_t kPrintReportFunction = 0x030D;
constexpr uint16_t kNoKeyboard = 0xFFFF;
constexpr int kReportPages = 3;

// The process values of the report, two a page: the tag, its name on the page and its display
// format group (-1: a text).
struct ReportValue {
    const char* tag;
    const char* name;
    int formats;
};
constexpr ReportValue kReportValues[] = {{"Tank level", "Tank level", kPercentFormatGroup},
                                         {"Temperature", "Temperature", kTemperatureFormatGroup},
                                         {"Pressure", "Pressure", kPressureFormatGroup},
                                         {"Conveyor speed", "Conveyor speed", kSpeedFormatGroup},
                                         {"Piece counter", "Piece counter", kPiecesFormatGroup},
                                         {"Batch name", "Batch", -1}};

// A value of the report as the page prints it: black on the page's paper, with its unit.
ProjectWriter::ObjectRecord ReportField(PixelRect rect, const ProjectWriter::CommunicationProjectTags& tags,
                                        const ReportValue& shown)
{
    const ProjectWriter::ItemPage page = FieldPage({20, 20, 20, 255}, {240, 244, 250, 255}, 20);
    const uint32_t tagId = tags.tagIds.at(shown.tag);
    if (shown.formats < 0) {
        return Records::InputPicture(rect, tagId, kNoKeyboard, kTextOnly, {page});
    }
    Records::ValueRecord value;
    value.tagId = tagId;
    value.formatIndex = static_cast<uint16_t>(shown.formats);
    value.layoutCode = 1; // the value, a blank and the unit of its format
    return Records::ValuePicture(rect, value, false, kTextOnly, {page, page, page});
}

// A report page: white paper with a title bar, the page's caption, two process values as they
// stood when the report was printed, and the printer it went to.
ProjectWriter::ScreenFile ReportPage(int page, const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {255, 255, 255, 255};
    screen.SetName("Report page " + std::to_string(page + 1));
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 780, 50}, 24, kReportTitleText, {255, 255, 255, 255}));
    screen.Add(Label({40, 100, 760, 160}, 28, kReportPageText + static_cast<uint32_t>(page)));
    screen.Add(Records::Rectangle({40, 200, 760, 420}, Shape(2, {90, 90, 90, 255}, {240, 244, 250, 255})));
    for (int row = 0; row < 2; ++row) {
        const int index = 2 * page + row;
        const auto top = static_cast<int16_t>(230 + 60 * row);
        const auto bottom = static_cast<int16_t>(top + 40);
        screen.Add(Label({70, top, 370, bottom}, 20, kReportValueText + static_cast<uint32_t>(index)));
        screen.Add(ReportField({400, top, 730, bottom}, tags, kReportValues[index]));
    }
    screen.Add(Label({70, 370, 250, 400}, 16, kReportPrinterText));
    screen.Add(Records::InputPicture({260, 370, 730, 400}, tags.tagIds.at("Printer name"), kNoKeyboard, kTextOnly,
                                     {FieldPage({20, 20, 20, 255}, {240, 244, 250, 255}, 16)}));
    return screen;
}

// A marker whose border blinks while a print runs (system value 128), with its caption, from
// (x, y) on.
void AddPrintingMarker(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags,
                       int16_t x, int16_t y)
{
    Records::ShapeRecord marker = Shape(3, {200, 90, 20, 255}, {250, 200, 120, 255});
    marker.flags = 0x0E;
    const uint32_t printing = tags.tagIds.at("Printing");
    for (std::size_t i = 0; i < 4; ++i) {
        marker.objectBytes[i] = static_cast<uint8_t>(printing >> (8 * i));
    }
    screen.Add(Records::Ellipse({x, y, static_cast<int16_t>(x + 20), static_cast<int16_t>(y + 20)}, marker));
    screen.Add(Label({static_cast<int16_t>(x + 26), static_cast<int16_t>(y - 2), static_cast<int16_t>(x + 90),
                      static_cast<int16_t>(y + 22)},
                     14, kPrintingText));
}

} // namespace

void AddPrintButton(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags)
{
    Records::ButtonRecord print;
    print.functionId = kPrintScreenFunction;
    screen.Add(Touchable(Records::Button({40, 300, 200, 340}, print, kPictureAndText,
                                         {ButtonPage(kPrintText, {0, 0, 0, 255}, {220, 220, 220, 255}),
                                          ButtonPage(kPrintText, {255, 255, 255, 255}, {60, 90, 160, 255})})));
    // The printer, shown only: the field opens no keyboard.
    screen.Add(Records::InputPicture({40, 345, 230, 368}, tags.tagIds.at("Printer name"), kNoKeyboard, kTextOnly,
                                     {FieldPage({20, 20, 20, 255}, {235, 238, 242, 255}, 14)}));
    AddPrintingMarker(screen, tags, 40, 373);
}

void AddPrinterChoice(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags)
{
    Records::ButtonRecord choose;
    choose.functionId = kSelectPrinterFunction;
    screen.Add(Touchable(Records::Button({230, 392, 330, 418}, choose, kPictureAndText,
                                         {ButtonPage(kPrinterText, {0, 0, 0, 255}, {220, 220, 220, 255}, 14),
                                          ButtonPage(kPrinterText, {255, 255, 255, 255}, {60, 90, 160, 255}, 14)})));
    screen.Add(Records::InputPicture({336, 392, 570, 418}, tags.tagIds.at("Printer name"), kNoKeyboard, kTextOnly,
                                     {FieldPage({20, 20, 20, 255}, {235, 238, 242, 255}, 14)}));
    Records::ButtonRecord report;
    report.functionId = kPrintReportFunction;
    report.argument1 = kReportScreen;
    screen.Add(Touchable(Records::Button({5, 300, 95, 340}, report, kPictureAndText,
                                         {ButtonPage(kReportText, {0, 0, 0, 255}, {220, 220, 220, 255}, 14),
                                          ButtonPage(kReportText, {255, 255, 255, 255}, {60, 90, 160, 255}, 14)})));
    AddPrintingMarker(screen, tags, 5, 350);
}

void AddParameterListPrint(ProjectWriter::ScreenFile& screen, uint32_t listObject, PixelRect rect)
{
    Records::ButtonRecord print;
    print.functionId = kPrintParamListFunction;
    print.argument1 = listObject;
    screen.Add(Touchable(Records::Button(rect, print, kPictureAndText,
                                         {ButtonPage(kParamListPrintText, {0, 0, 0, 255}, {220, 225, 235, 255}, 14),
                                          ButtonPage(kParamListPrintText, {255, 255, 255, 255}, {60, 90, 160, 255},
                                                     14)})));
}

void AddReportScreen(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags)
{
    demo.AddScreen(kReportScreen, "Report.scr", ReportPage(0, tags), {});
    // The project's own printer, and its documents named after the printer they went to.
    demo.TagNames().Set(kPrinterNameId, "demo");
    demo.File().Set(ProjectHeaderLayout::DisplayTextAId, kPrinterNameId);
    demo.File().Set(ProjectHeaderLayout::MarkerValue, tags.tagIds.at("Printer name"));
}

void WriteReportPages(const ProjectWriter::ProjectFolder& demo, const std::filesystem::path& projectFolder,
                      const ProjectWriter::CommunicationProjectTags& tags)
{
    // The report's further pages are files of the same screen with their page numbers.
    for (int page = 1; page < kReportPages; ++page) {
        ProjectWriter::WriteFileBytes(demo.ScreenFolder(projectFolder) / ("Report%" + std::to_string(page) + ".scr"),
                                      ReportPage(page, tags).Build());
    }
}

void AddPrintingTexts(std::map<uint32_t, std::string>& texts, ProjectWriter::PermissionSection& permissions)
{
    texts[kPrintText] = "Print";
    texts[kPrintingText] = "Printing";
    texts[kPrinterText] = "Printer";
    texts[kReportText] = "Report";
    texts[kReportTitleText] = "Shift report";
    for (int page = 0; page < kReportPages; ++page) {
        texts[kReportPageText + static_cast<uint32_t>(page)] =
            "Page " + std::to_string(page + 1) + " of " + std::to_string(kReportPages);
    }
    permissions.Add(kPrintScreenFunction, 1);
    permissions.Add(kSelectPrinterFunction, 1);
    permissions.Add(kPrintReportFunction, 1);
    texts[kParamListPrintText] = "Print list";
    texts[kReportPrinterText] = "Printed on";
    for (std::size_t i = 0; i < std::size(kReportValues); ++i) {
        texts[kReportValueText + static_cast<uint32_t>(i)] = kReportValues[i].name;
    }
    permissions.Add(kPrintParamListFunction, 1);
}

void WritePrinterFile(const std::filesystem::path& projectFolder)
{
    const ProjectWriter::PrinterFile file =
        ProjectWriter::PrinterFile::Plain("The demo's printer: A4 portrait, 10 mm margins");
    file.Write(projectFolder / "appl" / "demo.pcl");
    // A second printer to choose in the printer list: Letter landscape on the USB port.
    ProjectWriter::PrinterFile office;
    office.comment = "The office printer: Letter landscape, 15 mm margins";
    office.numbers = {{0, 3}, {1, 1}, {2, 15}, {3, 15}, {4, 15}, {5, 15}, {6, 0}, {7, 0}};
    office.texts = {{1, "USB:"}};
    office.Write(projectFolder / "appl" / "office.pcl");
}

} // namespace Demo
