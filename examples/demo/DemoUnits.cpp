#include "examples/demo/DemoUnits.h"

#include "examples/demo/DemoStyles.h"

#include <array>
#include <fstream>
#include <stdexcept>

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

// A square picture: a disc of `disc` on `ground`, 24-bit, bottom-up rows.
void WriteDisc(const std::filesystem::path& path, std::array<uint8_t, 3> ground, std::array<uint8_t, 3> disc)
{
    constexpr int32_t kSide = 40;
    constexpr uint32_t kRow = kSide * 3; // a multiple of 4: no row padding
    constexpr uint32_t kHeader = 14 + 40;
    std::vector<uint8_t> bytes(kHeader + kRow * kSide, 0);
    const auto put = [&](std::size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<uint32_t>(bytes.size()), 4);
    put(10, kHeader, 4);
    put(14, 40, 4);
    put(18, kSide, 4);
    put(22, kSide, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, kRow * kSide, 4);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const int32_t dx = 2 * x + 1 - kSide;
            const int32_t dy = 2 * y + 1 - kSide;
            const bool inside = dx * dx + dy * dy <= (kSide - 8) * (kSide - 8);
            const std::array<uint8_t, 3>& rgb = inside ? disc : ground;
            const std::size_t at = kHeader + static_cast<std::size_t>(y) * kRow + static_cast<std::size_t>(x) * 3;
            bytes[at] = rgb[2];
            bytes[at + 1] = rgb[1];
            bytes[at + 2] = rgb[0];
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace UnitsPart

void AddUnitsAndMotor(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags)
{
    using namespace UnitsPart;
    screen.Add(Label({40, 380, 170, 420}, 16, kUnitText));
    Records::ValueRecord temperature;
    temperature.tagId = tags.tagIds.at("Temperature");
    temperature.formatIndex = kTemperatureFormatGroup;
    const ProjectWriter::ItemPage field = FieldPage({0, 0, 0, 255}, {255, 255, 255, 255});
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

void WriteMotorPictures(const std::filesystem::path& project)
{
    using namespace UnitsPart;
    const std::filesystem::path folder = project / "appl" / "bmp";
    // Off: a grey disc on white; on: a green disc on white.
    WriteDisc(folder / kMotorOffName, {255, 255, 255}, {150, 150, 150});
    WriteDisc(folder / kMotorOnName, {255, 255, 255}, {40, 180, 60});
}

} // namespace Demo
