#include "examples/demo/DemoPrinting.h"

#include "tools/projectwriter/PrinterFileWriter.h"

namespace Demo {

namespace {

constexpr uint16_t kPrintScreenFunction = 0x0314;
constexpr uint32_t kPrintText = 600;
constexpr uint32_t kPrintingText = 601;

} // namespace

void AddPrintButton(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags)
{
    Records::ButtonRecord print;
    print.functionId = kPrintScreenFunction;
    screen.Add(Touchable(Records::Button({40, 300, 200, 340}, print, kPictureAndText,
                                         {ButtonPage(kPrintText, {0, 0, 0, 255}, {220, 220, 220, 255}),
                                          ButtonPage(kPrintText, {255, 255, 255, 255}, {60, 90, 160, 255})})));
    // The printer and its port, shown only: the field opens no keyboard.
    constexpr uint16_t kNoKeyboard = 0xFFFF;
    screen.Add(Records::InputPicture({40, 345, 230, 368}, tags.tagIds.at("Printer port"), kNoKeyboard, kTextOnly,
                                     {FieldPage({20, 20, 20, 255}, {235, 238, 242, 255}, 14)}));
    // While a print runs the marker's border blinks.
    Records::ShapeRecord marker = Shape(3, {200, 90, 20, 255}, {250, 200, 120, 255});
    marker.flags = 0x0E;
    const uint32_t printing = tags.tagIds.at("Printing");
    for (std::size_t i = 0; i < 4; ++i) {
        marker.objectBytes[i] = static_cast<uint8_t>(printing >> (8 * i));
    }
    screen.Add(Records::Ellipse({40, 373, 60, 393}, marker));
    screen.Add(Label({68, 371, 230, 395}, 14, kPrintingText));
}

void AddPrintingTexts(std::map<uint32_t, std::string>& texts, ProjectWriter::PermissionSection& permissions)
{
    texts[kPrintText] = "Print";
    texts[kPrintingText] = "Printing";
    permissions.Add(kPrintScreenFunction, 1);
}

void WritePrinterFile(const std::filesystem::path& projectFolder)
{
    ProjectWriter::PrinterFile file;
    file.comment = "The demo's printer: A4 portrait, 10 mm margins";
    file.numbers = {{0, 0}, {1, 0}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 1}, {7, 1}};
    file.texts = {{1, "LPT1:"}};
    file.Write(projectFolder / "appl" / "demo.pcl");
}

} // namespace Demo
