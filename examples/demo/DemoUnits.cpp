#include "examples/demo/DemoUnits.h"

#include "examples/demo/DemoBitmap.h"
#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ProjectTableSections.h"

#include <array>
#include <memory>

namespace Demo {

namespace UnitsPart {

constexpr uint16_t kNextConversionFunction = 0x1100;
constexpr uint32_t kUnitText = 1150;
constexpr uint32_t kUnitButtonText = 1151;
constexpr uint32_t kMotorPictureText = 1152;
constexpr uint16_t kMotorOffImage = 2;
constexpr uint16_t kMotorOnImage = 3;
const char* const kMotorOffName = "demo_motor_off.bmp";
const char* const kMotorOnName = "demo_motor_on.bmp";
// Item kind 2: each page is a picture.
constexpr uint8_t kPictureOnly = 2;
constexpr uint8_t kToggleBit = 2;

ProjectWriter::ItemPage ImagePage(uint16_t image)
{
    ProjectWriter::ItemPage page;
    page.picture.image1 = image;
    return page;
}

// A square picture: a disc of `disc` on `ground`.
void WriteDisc(const std::filesystem::path& path, Rgb ground, Rgb disc)
{
    constexpr int32_t kSide = 40;
    WriteBitmap(path, kSide, kSide, [&](int32_t x, int32_t y) {
        const int32_t dx = 2 * x + 1 - kSide;
        const int32_t dy = 2 * y + 1 - kSide;
        return dx * dx + dy * dy <= (kSide - 8) * (kSide - 8) ? disc : ground;
    });
}

} // namespace UnitsPart

void AddUnitsAndMotor(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags)
{
    using namespace UnitsPart;
    screen.Add(Label({40, 380, 170, 420}, 16, kUnitText));
    Records::ValueRecord temperature;
    temperature.tagId = tags.tagIds.at("Temperature");
    temperature.formatIndex = kTemperatureFormatGroup;
    temperature.layoutCode = 1; // the value with its unit
    const ProjectWriter::ItemPage field = FieldPage({0, 0, 0, 255}, kReadOnlyField);
    screen.Add(Records::ValuePicture({170, 380, 300, 420}, temperature, false, kTextOnly, {field, field, field}));
    // A picture with a caption that switches the unit.
    Records::ButtonRecord unit;
    unit.functionId = kNextConversionFunction;
    unit.argument1 = kTemperatureFormatGroup;
    screen.Add(Touchable(Records::Button({310, 380, 430, 420}, unit, kPictureAndText,
                                         {ButtonPage(kUnitButtonText, {0, 0, 0, 255}, {215, 215, 215, 255}),
                                          ButtonPage(kUnitButtonText, {255, 255, 255, 255}, {60, 90, 160, 255})})));
    // The motor: a touch toggles its bit; the picture shows the state.
    screen.Add(Label({450, 380, 540, 420}, 16, kMotorPictureText));
    Records::BitPictureRecord motor;
    motor.tagId = tags.tagIds.at("Motor running");
    motor.mode = kToggleBit;
    screen.Add(Touchable(Records::BitPicture({550, 380, 590, 420}, motor, kPictureOnly,
                                             {ImagePage(kMotorOffImage), ImagePage(kMotorOnImage)})));
}

std::vector<uint16_t> UnitsFunctions() { return {UnitsPart::kNextConversionFunction}; }

std::map<uint32_t, std::string> UnitsTexts()
{
    using namespace UnitsPart;
    return {{kUnitText, "Temperature"},
            {kUnitButtonText, "\xC2\xB0" "C / \xC2\xB0" "F"},
            {kMotorPictureText, "Motor"}};
}

void AddMotorPictureNames(ProjectWriter::ProjectFolder& demo)
{
    using namespace UnitsPart;
    demo.ImageNames().Set(kMotorOffImage, kMotorOffName);
    demo.ImageNames().Set(kMotorOnImage, kMotorOnName);
}

void AddUnitBindings(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags)
{
    // Each tag takes the format of the fields that show it, so that the log is as exact as the
    // screen: a value typed with one decimal is logged with it, never rounded.
    const std::pair<const char*, uint16_t> shown[] = {
        {"Temperature", kTemperatureFormatGroup},   {"Pressure", kPressureFormatGroup},
        {"Pressure setpoint", kPressureFormatGroup}, {"Tank level", kPercentFormatGroup},
        {"Level setpoint", kPercentFormatGroup},     {"Conveyor speed", kSpeedFormatGroup},
        {"Piece counter", kPiecesFormatGroup},       {"Ruler level", kPercentFormatGroup},
        {"Ruler temperature", kTemperatureFormatGroup},
    };
    auto bindings = std::make_shared<ProjectWriter::TagDisplayFormatSection>();
    for (const auto& [name, group] : shown) {
        if (const auto found = tags.tagIds.find(name); found != tags.tagIds.end()) {
            bindings->Add(found->second, group, 0);
        }
    }
    demo.File().SetSection(ProjectWriter::Slot::TagReferences, bindings);
}

void WriteMotorPictures(const std::filesystem::path& project)
{
    using namespace UnitsPart;
    const std::filesystem::path folder = project / "appl" / "bmp";
    // Off: a grey disc on white; on: a green disc on white.
    WriteDisc(folder / kMotorOffName, {255, 255, 255}, {150, 150, 150});
    WriteDisc(folder / kMotorOnName, {255, 255, 255}, {40, 180, 60});
}

} // namespace Demo
