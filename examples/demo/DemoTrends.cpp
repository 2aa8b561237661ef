#include "examples/demo/DemoTrends.h"

#include "examples/demo/DemoKeyboards.h"
#include "examples/demo/DemoStyles.h"
#include "examples/demo/DemoUnits.h"
#include "tools/projectwriter/ControlRecords.h"
#include "tools/projectwriter/GraphBlockRecords.h"

#include <cstring>

namespace Demo {

namespace {

namespace Controls = ProjectWriter::ControlRecords;

// Graph blocks: 1 samples the tank every second, 2 the motor while it runs.
constexpr uint16_t kTankBlock = 1;
constexpr uint16_t kMotorBlock = 2;
// Block 3 samples the tank level and the pressure for the X/Y graph on the Arrays screen.
constexpr uint16_t kLevelPressureBlock = 3;
// Starts, stops or toggles a graph block; its button shows the block's running state.
constexpr uint16_t kStartStopGraphBlock = 0x0C1B;
// The trend graph's keys; argument 1 is the graph's object number.
constexpr uint16_t kScrollLeft = 0x0C06;
constexpr uint16_t kScrollRight = 0x0C07;
constexpr uint16_t kZoomIn = 0x0C0E;
constexpr uint16_t kZoomOut = 0x0C0F;
constexpr uint16_t kAutoScroll = 0x0C12;
constexpr uint16_t kScrollToEnd = 0x0C0A;
// The ruler: one sample older or newer.
constexpr uint16_t kRulerOlder = 0x0C08;
constexpr uint16_t kRulerNewer = 0x0C09;
// The archives of the tank block: save the samples under a typed name (the text keyboard) or under
// the block's own name, or pick one from the list of the block's archives to load it back into the
// graph; a typed or picked name goes on through the confirmation step.
constexpr uint16_t kLoadArchive = 0x0C0C;
constexpr uint16_t kSaveArchiveAs = 0x0C0D;
constexpr uint16_t kSaveArchive = 0x0C15;
constexpr uint16_t kConfirmGraphAction = 0xFF00;
constexpr uint32_t kTankTrendObject = 801;
// Buttons that show the trend's window start and end.
// The screen of the recipe's values as a curve over their positions (a data-array graph).
constexpr uint16_t kArraysScreen = 29;
constexpr uint32_t kArrayTrendObject = 802;
constexpr uint16_t kRecipeValueCount = 4;
constexpr uint16_t kWindowStartTime = 3072;
constexpr uint16_t kWindowEndTime = 3073;
constexpr uint16_t kRulerTime = 3074;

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
    kArraysText = 413,
    kArraysTitle = 414,
    kArraysNote = 415,
    kValueLabels = 416, // 416 to 419
    kRecipeValuesName = 420,
    kPressureOverLevelOff = 421,
    kPressureOverLevelOn = 422,
    kScrollLeftText = 800,
    kScrollRightText = 802,
    kZoomInText = 803,
    kZoomOutText = 804,
    kAutoScrollText = 805,
    kNewestText = 806,
    kTimePlaceholder = 807,
    kRulerOlderText = 808,
    kRulerNewerText = 809,
    kSaveArchiveAsText = 810,
    kSaveArchiveText = 811,
    kLevelAxisText = 812,
    kLoadArchiveText = 813,
    kAtRulerText = 814,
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
        {kIntervalLabel, "Motor interval (s)"},
        {kBack, "Back"},
        {kTankLevel, "Tank level"},
        {kTemperature, "Temperature"},
        {kArraysText, "Arrays"},
        {kArraysTitle, "Recipe values"},
        {kArraysNote, "The recipe's values over their positions; type new ones beside it"},
        {kValueLabels, "Value 1"},
        {kValueLabels + 1, "Value 2"},
        {kValueLabels + 2, "Value 3"},
        {kValueLabels + 3, "Value 4"},
        {kRecipeValuesName, "Recipe values"},
        {kPressureOverLevelOff, "Pressure over level: off"},
        {kPressureOverLevelOn, "Pressure over level: on"},
        {kScrollLeftText, "< Older"},
        {kScrollRightText, "Newer >"},
        {kZoomInText, "Zoom +"},
        {kZoomOutText, "Zoom -"},
        {kAutoScrollText, "Auto-scroll"},
        {kNewestText, "Newest"},
        {kTimePlaceholder, "--:--:--"},
        {kRulerOlderText, "< Ruler"},
        {kRulerNewerText, "Ruler >"},
        {kSaveArchiveAsText, "Save as..."},
        {kSaveArchiveText, "Save archive"},
        {kLevelAxisText, "Level min / max"},
        {kLoadArchiveText, "Load..."},
        {kAtRulerText, "At the ruler"},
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

ProjectWriter::ObjectRecord ShownValue(PixelRect rect, uint32_t tagId, bool entry, uint16_t keyboard = kNumericKeyboard)
{
    Records::ValueRecord value;
    value.tagId = tagId;
    value.keyboard = keyboard;
    value.formatIndex = 1; // whole numbers
    const ProjectWriter::ItemPage page = FieldPage({0, 0, 0, 255}, {255, 255, 255, 255});
    ProjectWriter::ObjectRecord field = Records::ValuePicture(rect, value, entry, kTextOnly, {page, page, page});
    return entry ? Touchable(std::move(field)) : field;
}

// A value with its unit on the grey of a field that takes no entry, in the text colour given.
ProjectWriter::ObjectRecord ReadOnlyValue(PixelRect rect, uint32_t tagId, uint16_t formats, Colour text)
{
    Records::ValueRecord value;
    value.tagId = tagId;
    value.formatIndex = formats;
    value.layoutCode = 1; // the value with its unit
    const ProjectWriter::ItemPage page = FieldPage(text, kReadOnlyField);
    return Records::ValuePicture(rect, value, false, kTextOnly, {page, page, page});
}

// The temperature as Overview and More show it: in the chosen unit with its decimal.
ProjectWriter::ObjectRecord TemperatureValue(PixelRect rect, uint32_t tagId)
{
    return ReadOnlyValue(rect, tagId, kTemperatureFormatGroup, {0, 0, 0, 255});
}

// The keys below the graph are many and narrow: their captions are a size smaller than the demo's
// other keys, so that they keep clear of their keys' edges in either language.
constexpr uint16_t kKeyTextSize = 14;

ProjectWriter::ObjectRecord TrendKey(PixelRect rect, uint16_t function, uint32_t argument2, uint32_t text,
                                     uint32_t argument1 = kTankTrendObject)
{
    Records::ButtonRecord key;
    key.functionId = function;
    key.argument1 = argument1;
    key.argument2 = argument2;
    return Touchable(Records::Button(rect, key, kPictureAndText,
                                     {ButtonPage(text, {0, 0, 0, 255}, {220, 225, 235, 255}, kKeyTextSize),
                                      ButtonPage(text, {255, 255, 255, 255}, {60, 80, 140, 255}, kKeyTextSize)}));
}

// The curves' colours, ARGB; the values at the ruler take them too.
constexpr uint32_t kLevelColour = 0xFF1F5FBF;
constexpr uint32_t kTemperatureColour = 0xFFD04020;

Colour RgbOf(uint32_t argb)
{
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb), 255};
}

// The live trend of block 1: tank level on the left axis, temperature on the right, both axes
// following the data, a 60 s window that keeps a tenth free after the newest sample. The right
// axis shows percent: the temperature's curve stands at its share of the tag's own range (-50 to
// 250 degrees Celsius), so that a new setpoint moves it.
ProjectWriter::ObjectRecord TankTrend(PixelRect rect, const ProjectWriter::CommunicationProjectTags& tags)
{
    Controls::TrendGraphFields trend;
    trend.blockId = kTankBlock;
    trend.flags = 0x04 | 0x08 | 0x10 | 0x20; // menu, touch navigation, recording indicator with auto-scroll
    trend.menuButtons = 0x7D; // recording, clear, oldest, newest, auto-scale, auto-scroll
    trend.valueAxes = 0x03;
    trend.windowSeconds = 60;
    trend.endMarginPercent = 10;
    // The level axis keeps the range of its two tags and shows litres; the temperature axis follows
    // its data and shows it in percent of the tag's range.
    trend.axisFlags = {0x23, 0x123, 0xA3};
    trend.secondaryLines = 0x02; // the value axes' rows across the plot
    trend.leftMinTag = tags.tagIds.at("Level axis minimum");
    trend.leftMaxTag = tags.tagIds.at("Level axis maximum");
    trend.rightMin = 0;
    trend.rightMax = 200;
    trend.rulerWidth = 2;
    trend.rulerColour = 0xFF208040;
    // Each curve: the legend may switch it; its value where the ruler stands goes to a tag.
    Controls::TrendCurveFields level;
    level.tagId = tags.tagIds.at("Tank level");
    level.flags = 0x01 | 0x40;
    level.lineWidth = 2;
    level.colour = kLevelColour;
    level.nameText = kTankLevel;
    level.rulerValueTag = tags.tagIds.at("Ruler level");
    Controls::TrendCurveFields temperature;
    temperature.tagId = tags.tagIds.at("Temperature");
    temperature.flags = 0x01 | 0x08 | 0x40; // on the right axis
    temperature.lineWidth = 2;
    temperature.colour = kTemperatureColour;
    temperature.nameText = kTemperature;
    temperature.rulerValueTag = tags.tagIds.at("Ruler temperature");
    trend.curves = {level.Bytes(), temperature.Bytes()};
    ProjectWriter::ObjectRecord record = Controls::TrendGraph(rect, trend);
    record.Header().objectNumber = kTankTrendObject;
    return record;
}

// Shows one of the trend's window times; it takes no touches.
ProjectWriter::ObjectRecord WindowTime(PixelRect rect, uint16_t role)
{
    Records::ButtonRecord time;
    time.functionId = role;
    time.argument1 = kTankTrendObject;
    return Records::Button(rect, time, kPictureAndText,
                           {ButtonPage(kTimePlaceholder, {20, 20, 20, 255}, {255, 255, 255, 255})});
}

ProjectWriter::ObjectRecord TankLegend(PixelRect rect)
{
    Controls::ScrollScreenFields legend;
    legend.value = kTankTrendObject;
    legend.byteValue = 22;
    legend.style.fontSize = 14;
    // Touchable: a tap on a row switches its curve.
    return Touchable(Controls::ScrollScreen(rect, legend));
}

ProjectWriter::ObjectRecord ArraysButton(PixelRect rect)
{
    const ProjectWriter::ItemPage released = ButtonPage(kArraysText, {0, 0, 0, 255}, {220, 225, 235, 255}, kKeyTextSize);
    const ProjectWriter::ItemPage pressed =
        ButtonPage(kArraysText, {255, 255, 255, 255}, {60, 80, 140, 255}, kKeyTextSize);
    return Touchable(Records::ScreenChangePicture(rect, kArraysScreen, 0, kPictureAndText, {released, pressed}));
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

    screen.Add(GraphBlockButton({10, 70, 240, 110}, kTankBlock, kRecordingOff, kRecordingOn));
    // The measured values with their units, each field as wide as the widest value its tag takes
    // ("1234567.0 °C").
    screen.Add(Label({10, 115, 110, 140}, 14, kTankLevel));
    screen.Add(ReadOnlyValue({115, 115, 250, 140}, tags.tagIds.at("Tank level"), kPercentFormatGroup, {0, 0, 0, 255}));
    screen.Add(Label({10, 145, 110, 170}, 14, kTemperature));
    screen.Add(TemperatureValue({115, 145, 250, 170}, tags.tagIds.at("Temperature")));
    screen.Add(TankLegend({10, 178, 240, 228}));

    Records::BitPictureRecord motor;
    motor.tagId = tags.tagIds.at("Motor running");
    motor.mode = 2; // toggles the bit
    screen.Add(Touchable(Records::BitPicture({10, 240, 240, 280}, motor, kPictureAndText,
                                             {ButtonPage(kMotorOff, {0, 0, 0, 255}, {210, 210, 210, 255}),
                                              ButtonPage(kMotorOn, {255, 255, 255, 255}, {200, 120, 30, 255})})));
    screen.Add(GraphBlockButton({10, 285, 240, 325}, kMotorBlock, kMotorTrendIdle, kMotorTrendRecording));
    screen.Add(Label({10, 335, 160, 360}, 14, kIntervalLabel));
    screen.Add(ShownValue({170, 335, 240, 360}, tags.tagIds.at("Motor trend interval"), true,
                          NumericKeyboardOf("Motor trend interval")));

    // The start time is read before the graph and waits for it; the end time after it.
    screen.Add(WindowTime({10, 372, 120, 408}, kWindowStartTime));
    screen.Add(TankTrend({255, 70, 790, 332}, tags));
    screen.Add(WindowTime({130, 372, 240, 408}, kWindowEndTime));
    // Below the graph: each curve's value where the ruler stands, in the curve's colour.
    screen.Add(Label({260, 336, 400, 362}, 14, kAtRulerText));
    screen.Add(
        ReadOnlyValue({405, 336, 545, 362}, tags.tagIds.at("Ruler level"), kPercentFormatGroup, RgbOf(kLevelColour)));
    screen.Add(ReadOnlyValue({550, 336, 690, 362}, tags.tagIds.at("Ruler temperature"), kTemperatureFormatGroup,
                             RgbOf(kTemperatureColour)));
    screen.Add(TrendKey({255, 368, 325, 410}, kRulerOlder, 0, kRulerOlderText));
    screen.Add(TrendKey({330, 368, 400, 410}, kRulerNewer, 0, kRulerNewerText));
    screen.Add(WindowTime({405, 368, 484, 410}, kRulerTime));
    screen.Add(TrendKey({489, 368, 575, 410}, kSaveArchiveAs, 0, kSaveArchiveAsText, kTankBlock));
    screen.Add(TrendKey({580, 368, 700, 410}, kSaveArchive, 0, kSaveArchiveText, kTankBlock));
    screen.Add(TrendKey({705, 368, 790, 410}, kLoadArchive, 0, kLoadArchiveText, kTankBlock));
    screen.Add(TrendKey({255, 420, 330, 470}, kScrollLeft, 25, kScrollLeftText));
    screen.Add(TrendKey({335, 420, 410, 470}, kScrollRight, 25, kScrollRightText));
    screen.Add(TrendKey({415, 420, 490, 470}, kZoomIn, 2, kZoomInText));
    screen.Add(TrendKey({495, 420, 570, 470}, kZoomOut, 2, kZoomOutText));
    screen.Add(TrendKey({575, 420, 655, 470}, kScrollToEnd, 0, kNewestText));
    screen.Add(TrendKey({10, 420, 100, 470}, kAutoScroll, 0, kAutoScrollText));
    // Each end as wide as its 16-bit tag's widest value ("-32768").
    screen.Add(Label({105, 418, 250, 434}, 12, kLevelAxisText));
    screen.Add(ShownValue({105, 436, 175, 470}, tags.tagIds.at("Level axis minimum"), true));
    screen.Add(ShownValue({180, 436, 250, 470}, tags.tagIds.at("Level axis maximum"), true));

    screen.Add(ArraysButton({660, 420, 722, 470}));
    screen.Add(BackButton({726, 420, 790, 470}, kBack, kKeyTextSize));
    return screen;
}

// The recipe's four values (array 0 of the graph array table) as a curve with a square at each
// value, over the positions 1 to 4.
ProjectWriter::ObjectRecord RecipeValuesTrend(PixelRect rect)
{
    Controls::TrendGraphFields trend;
    trend.graphKind = 2; // a data array
    trend.valueAxes = 0x01;
    // The value axis shows values and follows them; the positions are whole, so the position axis
    // steps by one instead of the step a span of three would choose.
    trend.axisFlags = {0x27, 0x1A3, 0};
    trend.axisSteps = {1, 0, 0};
    trend.leftMin = 0;
    trend.leftMax = 100;
    trend.labelMode = 1;
    trend.firstPosition = 1;
    trend.positionStep = 1;
    trend.rulerMode = 1;
    Controls::TrendCurveFields values;
    values.tagId = 0;
    values.flags = 0x01 | 0x02;
    values.lineWidth = 2;
    values.markerKind = 2;
    values.markerSize = 10;
    values.colour = 0xFF8040C0;
    values.nameText = kRecipeValuesName;
    trend.curves = {values.Bytes()};
    ProjectWriter::ObjectRecord record = Controls::TrendGraph(rect, trend);
    record.Header().objectNumber = kArrayTrendObject;
    return record;
}

// The pressure against the tank level from block 3: an X/Y graph whose X axis runs over the whole
// numbers 0 to 100, the level's range.
ProjectWriter::ObjectRecord PressureOverLevel(PixelRect rect, const ProjectWriter::CommunicationProjectTags& tags)
{
    Controls::TrendGraphFields trend;
    trend.shortCurves = true;
    trend.blockId = kLevelPressureBlock;
    trend.valueAxes = 0x01;
    trend.axisFlags = {0x0123, 0x0123, 0};
    trend.xIntegers = true;
    trend.xMin = 0;
    trend.xMax = 100;
    trend.leftMin = 0;
    trend.leftMax = 10;
    std::vector<uint8_t> curve(32, 0);
    const uint32_t level = tags.tagIds.at("Tank level");
    const uint32_t pressure = tags.tagIds.at("Pressure");
    std::memcpy(&curve[0], &level, 4);
    std::memcpy(&curve[4], &pressure, 4);
    curve[8] = 0x01;  // the line
    curve[10] = 2;    // 2 px wide
    curve[14] = 60;   // the newest 60 samples
    const uint32_t colour = 0xFF208060;
    std::memcpy(&curve[16], &colour, 4);
    trend.curves = {curve};
    return Controls::TrendGraph(rect, trend);
}

ProjectWriter::ScreenFile ArraysScreen(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {240, 244, 240, 255};
    screen.SetName("Arrays");
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 500, 50}, 24, kArraysTitle, {255, 255, 255, 255}));
    screen.Add(Label({20, 70, 780, 95}, 14, kArraysNote));
    screen.Add(RecipeValuesTrend({20, 100, 520, 410}));
    for (uint16_t i = 0; i < kRecipeValueCount; ++i) {
        const int16_t top = static_cast<int16_t>(110 + 60 * i);
        const std::string name = "Recipe values[" + std::to_string(i) + "]";
        screen.Add(Label({540, top, 640, static_cast<int16_t>(top + 36)}, 14, kValueLabels + i));
        screen.Add(ShownValue({650, top, 780, static_cast<int16_t>(top + 36)}, tags.tagIds.at(name), true));
    }
    screen.Add(PressureOverLevel({530, 335, 790, 415}, tags));
    screen.Add(GraphBlockButton({20, 420, 250, 470}, kLevelPressureBlock, kPressureOverLevelOff, kPressureOverLevelOn));
    screen.Add(BackButton({665, 420, 790, 470}, kBack));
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
    ProjectWriter::GraphBlockSpec levelPressure;
    levelPressure.id = kLevelPressureBlock;
    levelPressure.samples = 120;
    levelPressure.interval = 1;
    levelPressure.tags = {{tags.tagIds.at("Tank level"), kTankLevelName}, {tags.tagIds.at("Pressure"), 0xFFFFFFFF}};
    blocks->Add(levelPressure);
    ProjectWriter::SetGraphBlocks(demo.File(), blocks);

    // Array 0: the recipe's values, whose element tags follow each other.
    auto arrays = std::make_shared<ProjectWriter::GraphArraySection>();
    arrays->Add(tags.tagIds.at("Recipe values[0]"), kRecipeValueCount);
    ProjectWriter::SetGraphArrays(demo.File(), arrays);

    demo.AddScreen(kTrendsScreen, "Trends.scr", TrendsScreen(tags), {{1}});
    demo.AddScreen(kArraysScreen, "Arrays.scr", ArraysScreen(tags), {{1}});
    permissions.Add(kStartStopGraphBlock, 1);
    for (const uint16_t key : {kScrollLeft, kScrollRight, kZoomIn, kZoomOut, kAutoScroll, kScrollToEnd, kRulerOlder,
                               kRulerNewer, kLoadArchive, kSaveArchiveAs, kSaveArchive, kConfirmGraphAction}) {
        permissions.Add(key, 1);
    }
    texts.insert(Texts().begin(), Texts().end());
}

} // namespace Demo
