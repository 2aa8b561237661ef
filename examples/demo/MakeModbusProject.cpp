// Writes a small project whose one communication is Modbus TCP, for trying the runtime against
// a real PLC or a Modbus server: make_modbus_project <project folder> [host [port]]
// (127.0.0.1 and 1502 when not given). Its tags are listed in ProjectWriter::AddModbusCommunication;
// its start screen shows them, with entry fields for the setpoint and the batch name and the
// demo's keyboards to type into them.

#include "examples/demo/DemoFonts.h"
#include "examples/demo/DemoKeyboards.h"
#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>

namespace {

using namespace Demo;

constexpr uint16_t kStartScreen = 1;
constexpr uint32_t kTitleText = 1;
// Format groups: whole numbers, and one decimal.
constexpr uint16_t kWholeNumbers = 0;
constexpr uint16_t kOneDecimal = 1;

// One value line of the start screen. The tag name must be a key of the tagIds that
// AddModbusCommunication returns, because Field looks it up with at(). The text ids share one
// table with kTitleText (1) and kBatchText (7), so a new row needs an id of its own, or its
// caption replaces another one.
struct Row {
    const char* tag;
    uint32_t textId;
    const char* caption;
    bool entry;
};

constexpr Row kRows[] = {
    {"Counter", 2, "Counter", false},      {"Setpoint", 3, "Setpoint", true}, {"Flow", 4, "Flow", false},
    {"Status", 5, "Status word", false},   {"Pump", 6, "Pump", false},
};
constexpr uint32_t kBatchText = 7;

// Builds the value field of one row: the tag id ties it to the PLC value and the format index to a
// group that AddScreens adds. The same page is given three times, so the field looks alike in each
// of its three page slots. Only entry rows are made touchable.
ProjectWriter::ObjectRecord Field(PixelRect rect, const ProjectWriter::CommunicationProjectTags& tags, const Row& row)
{
    Records::ValueRecord value;
    value.tagId = tags.tagIds.at(row.tag);
    value.keyboard = kNumericKeyboard;
    // The std::string makes this a comparison of characters; two plain const char pointers would
    // be compared by address. "Flow" gets group 1 and so one decimal, the other rows group 0.
    value.formatIndex = std::string(row.tag) == "Flow" ? kOneDecimal : kWholeNumbers;
    // Entry fields are white on a framed page, read-only ones grey: the operator sees which take input.
    const Colour background = row.entry ? Colour{255, 255, 255, 255} : Colour{225, 228, 232, 255};
    const ProjectWriter::ItemPage page = FieldPage({0, 0, 0, 255}, background, 20);
    ProjectWriter::ObjectRecord field = Records::ValuePicture(rect, value, row.entry, kTextOnly, {page, page, page});
    return row.entry ? Touchable(std::move(field)) : field;
}

ProjectWriter::ScreenFile StartScreen(const ProjectWriter::CommunicationProjectTags& tags)
{
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 0;
    screen.Settings().rect = {0, 0, 800, 480};
    screen.Settings().colour = {235, 238, 242, 255};
    screen.SetName("Modbus values");
    screen.Add(Records::Rectangle({0, 0, 800, 60}, Shape(0, {0, 0, 0, 0}, {40, 60, 110, 255})));
    screen.Add(Label({20, 10, 780, 50}, 24, kTitleText, {255, 255, 255, 255}));
    // Each row is 40 high and the next starts 55 lower: the five rows start at 90, 145, 200, 255
    // and 310. The loop leaves y at 365 for the batch name, which ends at 405 on the 480 high
    // screen. The casts are needed because int16_t plus int gives an int.
    int16_t y = 90;
    for (const Row& row : kRows) {
        screen.Add(Label({40, y, 260, static_cast<int16_t>(y + 40)}, 16, row.textId));
        screen.Add(Field({280, y, 480, static_cast<int16_t>(y + 40)}, tags, row));
        y = static_cast<int16_t>(y + 55);
    }
    screen.Add(Label({40, y, 260, static_cast<int16_t>(y + 40)}, 16, kBatchText));
    // The batch name is text, so it takes the text keyboard and has no format index, unlike the
    // numeric fields of the rows.
    screen.Add(Touchable(Records::InputPicture({280, y, 640, static_cast<int16_t>(y + 40)}, tags.tagIds.at("Batch name"),
                                               kTextKeyboard, kTextOnly,
                                               {FieldPage({0, 0, 0, 255}, {255, 255, 255, 255}, 20)})));
    return screen;
}

void AddScreens(ProjectWriter::ProjectFolder& project, const ProjectWriter::CommunicationProjectTags& tags)
{
    // The keyboards come first because their key functions and texts are needed for the
    // permissions and the text table below.
    const KeyboardParts keyboards = AddKeyboards(project);
    namespace Slot = ProjectWriter::Slot;
    project.AddScreen(kStartScreen, "Values.scr", StartScreen(tags), {});
    project.File().Set(ProjectWriter::Layout::StartScreenId, kStartScreen);
    project.ImageNames().Set(0, "");

    // Fields refer to these entries by position. A field's format index picks a group, and the
    // group holds the index of a format: 1 leads to group 1, which names format 1, the one with a
    // 1 as its third number. Adding entries in another order would change how the fields show
    // their values.
    auto formats = std::make_shared<ProjectWriter::DisplayFormatSection>();
    formats->Add({0, 0, 0, 0, 1, 1, 0, 0});
    formats->Add({0, 0, 1, 0, 1, 1, 0, 0});
    project.File().SetSection(Slot::GroupRecords28, formats);
    auto groups = std::make_shared<ProjectWriter::FormatGroupSection>();
    groups->Add({0}); // kWholeNumbers
    groups->Add({1}); // kOneDecimal
    project.File().SetSection(Slot::GroupEntries, groups);
    // The operator may use the keyboards' keys (mode mask 1: the operator's touch).
    auto permissions = std::make_shared<ProjectWriter::PermissionSection>();
    for (const uint16_t key : keyboards.functions) {
        permissions->Add(key, 1);
    }
    project.File().SetSection(Slot::PairRecords, permissions);

    std::map<uint32_t, std::string> texts = {{kTitleText, "Modbus PLC"}, {kBatchText, "Batch name"}};
    for (const Row& row : kRows) {
        texts[row.textId] = row.caption;
    }
    // insert() leaves ids that are already in the map alone, so the title, the captions and the
    // batch text win over a keyboard text with the same id. The merged map is then handed over in
    // one call for language 0.
    texts.insert(keyboards.texts.begin(), keyboards.texts.end());
    project.SetLanguageTexts(0, std::move(texts));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_modbus_project <project folder> [host [port]]\n");
        return 1;
    }
    try {
        const std::string host = argc > 2 ? argv[2] : "127.0.0.1";
        // std::stoul throws when the text does not start with a number, which ends in the handler
        // below with exit code 1.
        const unsigned port = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1502u;
        ProjectWriter::ProjectFolder project("ModbusTest");
        project.SetBuildCount(1);
        project.SetDisplaySize(800, 480);
        project.SetDataDirectory("data");
        // The tags must exist before the screens are built, as the fields store their ids.
        const ProjectWriter::CommunicationProjectTags tags = ProjectWriter::AddModbusCommunication(project, host, port);
        AddScreens(project, tags);
        AddDemoFonts(project);
        project.Write(argv[1]);
        CopyDemoFonts(argv[1]);
        WriteListPicture(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_modbus_project: %s\n", error.what());
        return 1;
    }
    return 0;
}
