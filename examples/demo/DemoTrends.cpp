#include "examples/demo/DemoTrends.h"

#include "examples/demo/DemoKeyboards.h"
#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/GraphBlockRecords.h"

namespace Demo {

namespace {

// Graph blocks: 1 samples the tank every second, 2 the motor while it runs.
constexpr uint16_t kTankBlock = 1;
constexpr uint16_t kMotorBlock = 2;
// Starts, stops or toggles a graph block; its button shows the block's running state.
constexpr uint16_t kStartStopGraphBlock = 0x0C1B;
constexpr uint16_t kPreviousScreenFunction = 32;

enum Text : uint32_t {
    kTankSection = 401,
    kRecordingOff = 402,
    kRecordingOn = 403,
    kMotorSection = 404,
    kMotorOff = 405,
    kMotorOn = 406,
    kMotorTrendIdle = 407,
    kMotorTrendRecording = 408,
    kIntervalLabel = 409,
    kBack = 410,
    kTankLevel = 411,
    kTemperature = 412,
};

// Texts of the tag-name table: the tank block's column names and its archive name pattern.
constexpr uint32_t kTankLevelName = 0xFFFF0401;
constexpr uint32_t kTemperatureName = 0xFFFF0402;
constexpr uint32_t kTankArchiveName = 0xFFFF0403;

const std::map<uint32_t, std::string>& Texts()
{
    static const std::map<uint32_t, std::string> texts = {
        {kTrendsText, "Trends"},
        {kTankSection, "Tank level and temperature, one sample a second (600 kept)"},
        {kRecordingOff, "Recording: off"},
        {kRecordingOn, "Recording: on"},
        {kMotorSection, "Motor trend: starts with the motor, stops 5 samples after it"},
        {kMotorOff, "Motor: off"},
        {kMotorOn, "Motor: on"},
        {kMotorTrendIdle, "Motor trend: idle"},
        {kMotorTrendRecording, "Motor trend: recording"},
        {kIntervalLabel, "Motor trend interval (s)"},
        {kBack, "Back"},
        {kTankLevel, "Tank level"},
        {kTemperature, "Temperature"},
    };
    return texts;
}

ProjectWriter::ObjectRecord GraphBlockButton(PixelRect rect, uint16_t block, uint32_t offText, uint32_t onText)
{
    Records::ButtonRecord button;
    button.functionId = kStartStopGraphBlock;
    button.argument1 = block;
    return Touchable(Records::Button(rect, button, kPictureAndText,
                                     {ButtonPage(offText, {0, 0, 0, 255}, {210, 210, 210, 255}),
                                      ButtonPage(onText, {255, 255, 255, 255}, {40, 150, 70, 255})}));
}

ProjectWriter::ObjectRecord ShownValue(PixelRect rect, uint32_t tagId, bool entry)
{
    Records::ValueRecord value;
    value.tagId = tagId;
    value.keyboard = kNumericKeyboard;
    value.formatIndex = 1; // whole numbers
    const ProjectWriter::ItemPage page = FieldPage({0, 0, 0, 255}, {255, 255, 255, 255});
    ProjectWriter::ObjectRecord field = Records::ValuePicture(rect, value, entry, kTextOnly, {page, page, page});
    return entry ? Touchable(std::move(field)) : field;
}

ProjectWriter::ScreenFile TrendsScreen(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {240, 244, 240, 255};
    screen.SetName("Trends");
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kTrendsText, {255, 255, 255, 255}));

    screen.Add(Label({30, 80, 770, 110}, 16, kTankSection));
    screen.Add(GraphBlockButton({30, 120, 250, 170}, kTankBlock, kRecordingOff, kRecordingOn));
    screen.Add(Label({290, 120, 430, 145}, 16, kTankLevel));
    screen.Add(ShownValue({440, 120, 560, 145}, tags.tagIds.at("Tank level"), false));
    screen.Add(Label({290, 150, 430, 175}, 16, kTemperature));
    screen.Add(ShownValue({440, 150, 560, 175}, tags.tagIds.at("Temperature"), false));

    screen.Add(Label({30, 210, 770, 240}, 16, kMotorSection));
    Records::BitPictureRecord motor;
    motor.tagId = tags.tagIds.at("Motor running");
    motor.mode = 2; // toggles the bit
    screen.Add(Touchable(Records::BitPicture({30, 250, 250, 300}, motor, kPictureAndText,
                                             {ButtonPage(kMotorOff, {0, 0, 0, 255}, {210, 210, 210, 255}),
                                              ButtonPage(kMotorOn, {255, 255, 255, 255}, {200, 120, 30, 255})})));
    screen.Add(GraphBlockButton({290, 250, 560, 300}, kMotorBlock, kMotorTrendIdle, kMotorTrendRecording));
    screen.Add(Label({30, 320, 280, 350}, 16, kIntervalLabel));
    screen.Add(ShownValue({290, 320, 410, 350}, tags.tagIds.at("Motor trend interval"), true));

    Records::ButtonRecord back;
    back.functionId = kPreviousScreenFunction;
    screen.Add(Touchable(Records::Button({640, 420, 780, 470}, back, kPictureAndText,
                                         {ButtonPage(kBack, {0, 0, 0, 255}, {220, 220, 220, 255}),
                                          ButtonPage(kBack, {255, 255, 255, 255}, {90, 90, 90, 255})})));
    return screen;
}

} // namespace

void AddTrends(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
               ProjectWriter::PermissionSection& permissions, std::map<uint32_t, std::string>& texts)
{
    auto blocks = std::make_shared<ProjectWriter::GraphBlockSection>();
    ProjectWriter::GraphBlockSpec tank;
    tank.id = kTankBlock;
    tank.samples = 600;
    tank.interval = 1;
    tank.tags = {{tags.tagIds.at("Tank level"), kTankLevelName}, {tags.tagIds.at("Temperature"), kTemperatureName}};
    demo.TagNames().Set(kTankLevelName, "Tank level");
    demo.TagNames().Set(kTemperatureName, "Temperature");
    demo.TagNames().Set(kTankArchiveName, "Tank_@start_datetime@");
    // Every sample also goes to "data/GraphBlock_1.tdb", loaded back at the next start; each stop
    // (and the first start after a restart) archives the samples as "data/Tank_<start>_<n>.gdb",
    // n running 1, 2, 3, 1, ...
    tank.optionsB = 0x01 | 0x20 | 0x40; // archiving, continuous saving, restore at start
    tank.archiveCount = 3;
    tank.operands[1] = kTankArchiveName;
    blocks->Add(tank);
    ProjectWriter::GraphBlockSpec motor;
    motor.id = kMotorBlock;
    motor.samples = 600;
    motor.optionsA = 0x02; // the interval is the tag's value
    motor.interval = tags.tagIds.at("Motor trend interval");
    motor.tags = {{tags.tagIds.at("Tank level"), kTankLevel}, {tags.tagIds.at("Motor running"), kMotorOn}};
    motor.start = {tags.tagIds.at("Motor running"), 1, 0, 0};
    motor.stop = {tags.tagIds.at("Motor running"), 0, 0, 0};
    motor.stopDelay = 5;
    blocks->Add(motor);
    ProjectWriter::SetGraphBlocks(demo.File(), blocks);

    demo.AddScreen(kTrendsScreen, "Trends.scr", TrendsScreen(tags), {{1}});
    permissions.Add(kStartStopGraphBlock, 1);
    texts.insert(Texts().begin(), Texts().end());
}

} // namespace Demo
