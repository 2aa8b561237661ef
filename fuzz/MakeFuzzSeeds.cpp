// Writes the valid seed files of every fuzzer into <seeds folder>/<fuzzer>/: projects written
// by the project writer (their project file, "vrn.ini" and "comm.ini"), an "AppState" as the
// runtime writes it, pictures of each format, and small scripted inputs for the targets whose
// input is a sequence of events. The malformed fixtures are copied beside them by the build.

#include "fuzz/FuzzSupport.h"
#include "fuzz/PictureSeeds.h"
#include "fuzz/targets/ConfigurationFiles.h"
#include "fuzz/targets/TrendArchives.h"
#include "platform/os/Clock.h"
#include "trends/GraphBlockThread.h"
#include "tests/fixtures/LanguageFile.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/CommunicationWriter.h"
#include "tools/projectwriter/GraphBlockRecords.h"
#include "tools/projectwriter/PrinterFileWriter.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/RecipeFiles.h"
#include "tools/projectwriter/ControlRecords.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "tools/projectwriter/ScriptAssembler.h"
#include "tools/projectwriter/ScriptTableWriter.h"
#include "tools/projectwriter/TriggerTableWriter.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

fs::path g_seeds;

void Put(const std::string& fuzzer, const std::string& name, const Bytes& bytes)
{
    const fs::path folder = g_seeds / fuzzer;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + (folder / name).string());
    }
}

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The project writer's projects, written whole; their files seed the file readers.
void WriteProjects(const fs::path& scratch)
{
    ProjectWriter::ProjectFolder demo("Demo");
    demo.SetBuildCount(1);
    demo.SetDisplaySize(800, 480);
    demo.SetDataDirectory("data");
    demo.VrnIni().Set("Scheduler", "Strategy", "2");
    demo.VrnIni().Set("Scheduler", "QuantumVisualization", "100");
    demo.VrnIni().Set("Performance", "ScreenCacheMaxCount", "-1");
    demo.VrnIni().Set("Performance", "MinimumFreeMemory", "3");
    demo.VrnIni().Set("General", "WebcamTimeout", "10");
    demo.VrnIni().Set("Communication", "TurnCommOffOnConnectFail", "1");
    ProjectWriter::AddDemoCommunication(demo);
    demo.Write(scratch / "demo");

    ProjectWriter::ProjectFolder modbus("ModbusTest");
    modbus.SetBuildCount(2);
    modbus.SetDataDirectory("data");
    ProjectWriter::AddModbusCommunication(modbus, "127.0.0.1", 1502);
    modbus.SetCommIniText("[Comm0]\nDriver=modbus-tcp\nName=Modbus PLC\nHost=127.0.0.1\nPort=1502\nUnitId=3\n"
                          "WordOrder=low-first\nByteSwap=1\nStringByteOrder=low-first\nMaxGap=4\n"
                          "DateTimeEnabled=1\nDateTimeWords=2\n\n[Comm1]\nDriver=sim\nName=Line\n"
                          "Areas=M:4096,DB1:1024\nAddressing=numeric\nDefaultPollMs=100\n");
    modbus.Write(scratch / "modbus");

    for (const char* project : {"demo", "modbus"}) {
        const fs::path appl = scratch / project / "appl";
        Put("vrn_ini", std::string(project) + ".ini", ReadFile(appl / "vrn.ini"));
        Put("comm_ini", std::string(project) + ".ini", ReadFile(appl / "comm.ini"));
    }
    for (auto* project : {&demo, &modbus}) {
        const Bytes file = ReadFile(project->ProjectFilePath(scratch / (project == &demo ? "demo" : "modbus")));
        Put("project_file", project->Name() + ".vpj", file);
        Put("tags_and_communications", project->Name() + ".vpj", file);
    }
}

// Two communications, a struct tag, an address text and gateway pairs between them.
void WriteGatewayProject()
{
    using namespace ProjectWriter;
    TagDefinitionWriter definitions;
    auto records = std::make_shared<TagCommRecordSection>();
    auto strings = std::make_shared<AddressStringSection>();
    auto pairs = std::make_shared<GatewayPairSection>();
    strings->Add("");
    const uint8_t text = strings->Add("DB1");
    const auto numeric = [&](uint32_t record) {
        TagDefinitionRecord fields;
        fields.commRecordIndex = record;
        definitions.AddNumeric(NumericDefinition<int16_t>{}, fields);
        return definitions.GetCount() - 1;
    };
    NumericAddress at;
    const uint32_t master = numeric(records->AddSimple(0, at));
    at.fourth = 2;
    at.stringIndex = text;
    const uint32_t slave = numeric(records->AddSimple(1, at));
    at.fourth = 8;
    const uint32_t other = numeric(records->AddSimple(1, at));
    at.fourth = 16;
    numeric(records->AddStruct(0, at, {{1, 1}, {2, 1}}));
    definitions.AddSystemValue(0x23, 240);
    pairs->Add(master, slave);
    pairs->Add(master, other);
    ProjectFile file;
    file.Header().PutU8(CommunicationSlot::CommunicationCountOffset, 2);
    file.SetSection(CommunicationSlot::TagDefinitions,
                    std::make_shared<RawSection>(definitions.GetBytes(), definitions.GetCount()));
    file.SetSection(CommunicationSlot::TagCommRecords, records);
    file.SetSection(CommunicationSlot::GatewayPairs, pairs);
    file.SetSection(CommunicationSlot::AddressStrings, strings);
    Put("tags_and_communications", "gateways.vpj", file.Build());
}

// "AppState" as the runtime writes it for a project header; the input starts with the header
// fields the fuzzer takes first.
void WriteAppState()
{
    const uint16_t recipes = 2;
    const uint16_t graphs = 3;
    const uint16_t conversions = 4;
    ProjectSectionHeader header;
    header.SetU32(16, 7);
    header.SetU16(188, recipes);
    header.SetU16(190, graphs);
    header.SetU16(494, conversions);
    header.SetU8(341, 1);
    header.SetU8(132, 1);
    auto store = std::make_unique<Fuzz::AppStateInMemory>();
    Fuzz::AppStateInMemory& memory = *store;
    Configuration configuration(Fuzz::ScratchProject("seed-appstate"), std::move(store));
    bool reset = false;
    configuration.LoadAppState("fuzz", header, reset);
    configuration.SetWindowPos(10, 20);
    configuration.SetKeyboardPos(2, 30, 40);
    configuration.SetDialogPos(1, 50, 60);
    configuration.SetCurrentConversionsEntry(1, 3);
    configuration.SetGraphsRunning(2, true);
    configuration.SetRecipes(1, 5);
    configuration.SetOpenDefaultPrinter("Office");
    configuration.SetSdoNodeOff(5, 1);
    configuration.SaveAppStateIfChanged();
    Bytes input = {uint8_t(recipes), 0, uint8_t(graphs), 0, uint8_t(conversions), 0, 1, 1};
    input.insert(input.end(), memory.Written().begin(), memory.Written().end());
    Put("appstate", "runtime-written", input);
}

// Graph block sections as the project writer writes them, after their block count.
void WriteGraphBlocks()
{
    ProjectWriter::GraphBlockSection section;
    ProjectWriter::GraphBlockSpec tank;
    tank.id = 1;
    tank.samples = 600;
    tank.tags = {{4, 1}, {11, 2}};
    section.Add(tank);
    ProjectWriter::GraphBlockSpec motor;
    motor.id = 2;
    motor.samples = 20;
    motor.optionsA = 0x03;
    motor.interval = 8;
    motor.start = {2, 1, 0, 0};
    motor.stop = {2, 0, 0, 0};
    motor.stopDelay = 5;
    motor.tags = {{2, 3}, {3, 4}, {5, 5}, {6, 6}, {7, 7}, {9, 8}, {10, 9}, {12, 10}};
    section.Add(motor);
    Bytes input = {2};
    const Bytes bytes = section.Bytes(0);
    input.insert(input.end(), bytes.begin(), bytes.end());
    Put("graph_blocks", "two-blocks", input);
}

// A TDB ring file and the text archives of its block, as the runtime writes them: after 3 samples,
// and wrapped after 13 in a ring of 11 slots.
void WriteTrendArchives(const fs::path& scratch)
{
    Os::DeviceClock::Instance().UseManualTime(1797314407430);
    for (const int samples : {3, 13}) {
        const fs::path folder = scratch / ("trends-" + std::to_string(samples));
        fs::remove_all(folder);
        {
            TrendArchiveFuzz::Scene scene(folder.string());
            GraphBlock& block = scene.Block();
            block.SetupContinuousSaving();
            block.StartStop(true);
            GraphBlockThread thread(block);
            thread.SetWait([](std::uint32_t) { return 3u; });
            thread.SetSleep([](std::uint32_t) {});
            for (int i = 0; i < samples; ++i) {
                thread.Cycle();
                Os::DeviceClock::Instance().AdvanceManualTime(1000);
            }
            const std::string tdb = scene.DataFolder() + block.GetTdbName();
            Put("tdb_file", std::to_string(samples) + "-samples.tdb", ReadFile(tdb));
            block.StartStop(false);
            for (const auto& entry : fs::directory_iterator(scene.DataFolder())) {
                if (entry.path().extension() == ".gdb") {
                    Put("text_archive", std::to_string(samples) + "-samples.gdb", ReadFile(entry.path()));
                }
            }
        }
        fs::remove_all(folder);
    }
    Os::DeviceClock::Instance().UseManualTime(std::nullopt);
}

void WriteLanguageFiles(const fs::path& scratch)
{
    TestSupport::LanguageFile file;
    file.standard = {{1, "Start"}, {2, "Stop <now> & \"then\""}};
    file.error = {{10, "Fehler"}};
    file.help = {{20, "Hilfe"}};
    file.system = TestSupport::LanguageFile::SystemEntries();
    file.Write(scratch / "language.xml");
    Put("language_text", "complete.xml", ReadFile(scratch / "language.xml"));
}

// Event sequences of the remote-control target: block size, contents, then steps.
void WriteRemoteControlScripts()
{
    Bytes open = {20};                                  // 24 bytes
    open.insert(open.end(), 24, 0);
    Bytes steps = open;
    steps.insert(steps.end(), {3, 1,                    // register the counting callback
                               2, 0, 1, 0, 0, 0, 0,     // the peer connects (word 0 = 1), pulse
                               1, 1, 0,                 // forbid remote control
                               0, 1,                    // read the control state
                               1, 1, 1,                 // allow it again
                               2, 4, 0xFF, 0xFF, 0xFF, 0xFF, 1, // the input-disable word at its end, relay
                               5, 6, 0, 2, 4, 0});      // close, open, read input, unregister
    Put("remote_control", "open-only", open);
    Put("remote_control", "session", steps);
    Bytes tooSmall = {10};                              // 14 bytes: refused
    tooSmall.insert(tooSmall.end(), 14, 1);
    Put("remote_control", "too-small", tooSmall);
}

// Tag layouts and answers of the Modbus target.
void WriteModbusScripts()
{
    // Two tags: a float leaf in the holding registers at 100, word-swapped; a struct of a bool
    // and a text in the input registers at 10. Then the planning limits and the answers.
    Put("modbus_answer", "float-and-struct",
        Bytes{1, 3, 1, 0, 100, 0, 1, 0, 9, 2, 2, 1, 0, 10, 0, 0, 4, 0, 12, 0, 8, 1, 125, 0xD0, 0x07, 8,
              0x3F, 0x80, 0, 0, 0x01, 0, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0, 0});
    // Bools at a bit address: an array of three in holding register 7 from bit 14.
    Put("modbus_answer", "bit-array", Bytes{0, 3, 1, 15, 7, 0, 0, 4, 0, 0, 0, 125, 0xD0, 0x07, 8, 0xFF, 0xFF, 1, 0});
    // Coils: eight bools, and a UTF-16 text with a length word.
    Put("modbus_answer", "coils-and-text",
        Bytes{1, 0, 1, 0, 0, 0, 0, 22, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 0, 0, 20, 0, 0, 12, 1, 16, 5,
              125, 0xD0, 0x07, 8, 1, 0, 1, 1, 0, 0, 1, 1, 0, 4, 0, 0x41, 0, 0x42});
}

void PutU16(Bytes& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(Bytes& bytes, uint32_t value)
{
    PutU16(bytes, static_cast<uint16_t>(value));
    PutU16(bytes, static_cast<uint16_t>(value >> 16));
}

// A file with a tag name tree, selection tables and system-message settings, in the layouts
// their readers read (the project writer has no writer for them yet), after the places and
// counts the fuzzer takes first.
void WriteProjectSections()
{
    Bytes file(16, 0);
    const auto tree = static_cast<uint32_t>(file.size());
    // Nodes: number, name reference, parent (0xFFFFFFFF: none).
    const uint32_t nodes[][3] = {{0, 1, 0xFFFFFFFF}, {0, 2, 0}, {3, 0xFFFFFFFF, 1}, {1, 4, 1}};
    for (const auto& node : nodes) {
        PutU32(file, node[0]);
        PutU32(file, node[1]);
        PutU32(file, node[2]);
    }
    const auto tables = static_cast<uint32_t>(file.size());
    // Tables: default result, entry count, two unused bytes; entries: bound kind, comparison,
    // two unused bytes, bound (a constant or a tag id), result.
    PutU32(file, 3);
    PutU16(file, 2);
    PutU16(file, 0);
    file.insert(file.end(), {0, 1, 0, 0});
    PutU32(file, 10);
    PutU32(file, 1);
    file.insert(file.end(), {1, 3, 0, 0});
    PutU32(file, 2);
    PutU32(file, 2);
    PutU32(file, 9);
    PutU16(file, 0);
    PutU16(file, 0);
    const auto settings = static_cast<uint32_t>(file.size());
    // Display time, an unused word, then records: tag id, flags, history class, two unused bytes.
    PutU16(file, 5);
    PutU16(file, 0);
    for (uint32_t tag : {7u, 0xFFFFFFFFu}) {
        PutU32(file, tag);
        file.insert(file.end(), {1, 2, 0, 0});
    }
    Bytes input;
    PutU32(input, tree);
    PutU16(input, 4);
    PutU32(input, tables);
    PutU16(input, 2);
    PutU32(input, settings);
    PutU16(input, 2);
    input.insert(input.end(), file.begin(), file.end());
    Put("project_sections", "three-sections", input);
}

// A project file with every section of the project model, each with a record or two.
void WriteModelSections()
{
    using namespace ProjectWriter;
    ProjectFile file;
    auto screens = std::make_shared<ScreenNameSection>();
    screens->Add({1, "Main.scr", 2, 0});
    file.SetSection(Slot::ScreenNameTable, screens);
    auto sequences = std::make_shared<ImageSequenceSection>();
    sequences->Add(3, {1, 2});
    file.SetSection(Slot::WordList, sequences);
    auto keyboards = std::make_shared<KeyboardSection>();
    keyboards->AddKeyboard(65001, 0);
    file.SetSection(Slot::KeyboardIndexRecords, keyboards);
    auto options = std::make_shared<KeyboardOptionSection>();
    options->AddOptions(0x18, 1);
    file.SetSection(Slot::KeyboardOptionRecords, options);
    auto formats = std::make_shared<DisplayFormatSection>();
    formats->Add({1, 6, 2, 1, 10, 3, -5, 7, 0x11223344, -3});
    file.SetSection(Slot::GroupRecords28, formats);
    auto groups = std::make_shared<FormatGroupSection>();
    groups->Add({0});
    groups->Add({0, 0});
    file.SetSection(Slot::GroupEntries, groups);
    auto parameters = std::make_shared<ParameterDefinitionSection>();
    ParameterDefinitionSection::Definition definition;
    definition.valueTagId = 1;
    definition.lockConditions = {{2, true}};
    definition.hideConditions = {{3, false}, {4, true}};
    definition.formatIndex = 1;
    parameters->Add(definition);
    file.SetSection(Slot::ParameterListTags, parameters);
    auto help = std::make_shared<HelpSection>();
    help->Add({});
    file.SetSection(Slot::Records44, help);
    auto tagFormats = std::make_shared<TagDisplayFormatSection>();
    tagFormats->Add(1, 0, 2);
    file.SetSection(Slot::TagReferences, tagFormats);
    auto permissions = std::make_shared<PermissionSection>();
    permissions->Add(0x410, 6);
    file.SetSection(Slot::PairRecords, permissions);
    file.SetSection(Slot::UserSettings, std::make_shared<UserSettingsSection>(UserSettingsSection::Settings{}));
    auto userGroups = std::make_shared<UserGroupSection>();
    userGroups->SetStateTags({1, 2});
    UserGroupSection::Group group;
    group.settings[0] = {0x03, 1};
    group.administers = {true};
    group.stateBits = {true, false};
    userGroups->Add(group);
    file.SetSection(Slot::GroupRights, userGroups);
    auto passwords = std::make_shared<DynamicPasswordSection>();
    passwords->Add(1, 5);
    file.SetSection(Slot::DynamicPassword, passwords);
    Put("project_model_sections", "all-sections.vpj", file.Build());
}

// Screen files with a record of every kind the writer knows, text lists and nested containers.
void WriteScreenFiles()
{
    using namespace ProjectWriter;
    namespace R = ProjectWriter::ScreenRecords;
    const PixelRect box{10, 10, 90, 40};
    const std::vector<ItemPage> two(2);

    ScreenFile every;
    every.Settings().kind = 1;
    every.AddTextList({1, {{5, 0, 1}, {6, 1, 2}}});
    every.AddTextList({2, {}});
    every.Add(R::Line(box, {0, 0, 0, 1, {}, 0, 10, 10, 90, 10}));
    every.Add(R::Rectangle(box, {}));
    every.Add(R::Rectangle(box, {0, 1, {}, {}, 8, 8}, true));
    every.Add(R::Ellipse(box, {}));
    every.Add(R::Polygon(box, {}, {{0, 0}, {10, 0}, {5, 8}}));
    every.Add(R::TextBox(box, {}));
    every.Add(R::AnimatedPicture(box, 0, {}));
    every.Add(R::ScreenChangePicture(box, 2, 0, 5, two));
    every.Add(R::HelpPicture(box, 0xFFFF, 1, {ItemPage{}}));
    every.Add(R::MessageScreenPicture(box, 3, 1, 2, 2, two));
    every.Add(R::PopupPicture(box, {}, 6, two));
    every.Add(R::ValuePicture(box, {7, 4, 1, 0, 0}, true, 0, std::vector<ItemPage>(3)));
    every.Add(R::InputPicture(box, 7, 1, 5, {ItemPage{}}));
    every.Add(R::Slider(box, 7, std::vector<uint8_t>(28, 1), 2, {ItemPage{}}));
    every.Add(R::Button(box, {12, false, true, 7, 0}, 5, two));
    every.Add(R::DateTimeText(box, 9, 0, {}));
    every.SetName("Every kind");
    Put("screen_file", "every-kind", every.Build());

    ScreenFile nested;
    nested.Settings().kind = 0;
    ObjectRecord sub = R::SubScreen(box, {});
    sub.AddChild(R::Line(box, {}));
    ObjectRecord composite = R::BackgroundComposite(box, 0x112233);
    composite.AddChild(std::move(sub));
    composite.AddChild(R::TextBox(box, {}));
    nested.Add(std::move(composite));
    nested.Add(R::Raw(1018, box, {}));
    nested.SetName("Nested");
    Put("screen_file", "nested-containers", nested.Build());

    namespace C = ProjectWriter::ControlRecords;
    ScreenFile controls;
    controls.Settings().kind = 1;
    C::AlarmListFields alarms;
    alarms.numberCount = 40;
    alarms.numberBitmap = {0x3, 0x1};
    controls.Add(C::AlarmList(box, alarms));
    C::ParameterListFields parameters;
    parameters.parameterKeys = {1, 2, 3};
    controls.Add(C::ParameterList(box, parameters));
    C::ListBoxFields listBox;
    listBox.contentType = 5;
    listBox.flags = 0x03;
    listBox.highlightMode = 2;
    listBox.pairs.resize(4);
    listBox.items = {1.0, 2.5};
    controls.Add(C::ListBox(box, listBox));
    controls.Add(C::RecipeList(box, {}));
    C::BargraphFields bargraph;
    bargraph.tagId = 7;
    bargraph.limitFlags = 0x11;
    controls.Add(C::Bargraph(box, bargraph));
    C::GaugeFields gauge;
    gauge.gaugeType = 2;
    gauge.tagId = 7;
    gauge.labelIds = {1, 2, 1};
    controls.Add(C::Gauge(box, gauge));
    C::TrendGraphFields trend;
    trend.curves = {std::vector<uint8_t>(40, 1), std::vector<uint8_t>(40, 2)};
    controls.Add(C::TrendGraph(box, trend));
    controls.Add(C::HelpScreen(box, {}, {}));
    controls.Add(C::ScrollScreen(box, {}));
    controls.Add(C::FactoryControl(1015, box, {}));
    controls.Add(C::FactoryControl(1021, box, {}));
    controls.Add(C::FactoryControl(1023, box, {}));
    controls.SetName("Controls");
    Put("screen_file", "control-kinds", controls.Build());
    Put("control_records", "control-kinds", controls.Build());
    Put("control_records", "every-kind", every.Build());

    // Bar graphs and gauges over the fuzzer's tags 1 to 12 (one per value type).
    ScreenFile gauges;
    gauges.Settings().kind = 1;
    for (uint32_t tag = 1; tag <= 12; ++tag) {
        C::BargraphFields bar;
        bar.tagId = tag;
        bar.direction = static_cast<uint8_t>(tag % 4);
        bar.scalePosition = static_cast<uint8_t>(tag % 3);
        bar.divisionCount = static_cast<uint8_t>(tag * 3);
        bar.limitFlags = tag == 3 ? 0x40 : 0x10;
        bar.maximum = tag == 3 ? 0 : 4;
        gauges.Add(C::Bargraph({10, 10, 60, 110}, bar));
        C::GaugeFields dial;
        dial.gaugeType = tag % 2 == 0 ? 2 : 1;
        dial.tagId = tag;
        dial.startAngle = static_cast<float>(tag * 40);
        dial.sweep = 270;
        dial.scaleArcShown = true;
        dial.scaleArcWidth = 3;
        dial.rangeArcWidth = 4;
        dial.rangeArcShown = {true, true, true};
        dial.labelsShown = true;
        dial.ticks[0] = {true, 8, 2, 0xFF000000};
        dial.ticks[2] = {true, 4, 1, 0xFF000000};
        dial.readoutShown = true;
        dial.hubDiameter = 10;
        dial.needleShape = static_cast<uint8_t>(tag % 5);
        dial.needleWidth = 6;
        dial.percentage = 20;
        C::GaugeScaleFields scale;
        scale.id = 0xFFFF;
        scale.flags = static_cast<uint8_t>((tag * 0x11) & 0x7F);
        scale.maximum = 100;
        scale.labelStep = 10;
        scale.tickSteps = {5, 1, 0};
        dial.scales = {scale};
        gauges.Add(C::Gauge({100, 10, 300, 210}, dial));
    }
    gauges.SetName("Gauges");
    Put("gauge_controls", "bars-and-gauges", gauges.Build());
}

// The user action log's files: an ignore list (first byte even) and a log file to continue (odd),
// whole or cut off in the middle of a character.
void WriteUserLogSeeds()
{
    const std::string list = std::string("\0") + "Motor1.Speed\r\n<User Login>\r\nTank level \r\n\r\n";
    Put("user_log_files", "ignore-list", Bytes(list.begin(), list.end()));
    std::string log = "\x01\xFF\xFE";
    for (const char c : std::string("Log File :\t/x.csv\r\n2019-03-07 10:00:00\t\t<Info>\t<Start Logging>\r\n")) {
        log += c;
        log += '\0';
    }
    Put("user_log_files", "log-file", Bytes(log.begin(), log.end()));
    Put("user_log_files", "log-file-torn", Bytes(log.begin(), log.end() - 3));
}

// Persistent alarm history images: the alarm count, four block sizes in records, then the
// blocks' bytes (the fuzz target's layout). One ring in use with value records after the linked
// alarm 1 and a deleted record; one whose newest block is full before an older cycle.
void WriteFlashHistorySeeds()
{
    const auto u32 = [](Bytes& out, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    };
    const auto record = [&](Bytes& out, uint16_t number, uint8_t flags, uint8_t state, uint32_t time) {
        out.push_back(static_cast<uint8_t>(number));
        out.push_back(static_cast<uint8_t>(number >> 8));
        out.push_back(flags);
        out.push_back(state);
        u32(out, time);
    };
    Bytes inUse;
    u32(inUse, 4);
    for (int i = 0; i < 4; ++i) {
        u32(inUse, 16);
    }
    record(inUse, 0, 0x06, 0x02, 100);     // alarm 0 came
    record(inUse, 1, 0x04, 0x02, 101);     // alarm 1 came, its value next
    record(inUse, 0xFFFF, 0x80, 0xFF, 42);
    record(inUse, 11, 0x0C, 0x02, 102);    // system message 11
    record(inUse, 0, 0x06, 0x00, 103);     // deleted
    record(inUse, 0, 0x06, 0x21, 104);     // alarm 0 gone
    record(inUse, 1, 0x04, 0x31, 105);     // alarm 1 gone and closed, its value next
    record(inUse, 0xFFFF, 0x80, 0xFF, 43);
    Put("flash_history", "ring-in-use", inUse);

    Bytes wrapped;
    u32(wrapped, 2);
    for (int i = 0; i < 4; ++i) {
        u32(wrapped, 8);
    }
    for (uint32_t i = 0; i < 8; ++i) {
        record(wrapped, static_cast<uint16_t>(i % 2), 0x04, 0x02, 500 + i);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        record(wrapped, 11, 0x0C, 0x02, 10 + i);
    }
    Put("flash_history", "newest-block-full", wrapped);
}

// Printer files: every setting, a rejected kind, and margins wider than the paper.
void WritePrinterFiles()
{
    ProjectWriter::PrinterFile every;
    every.comment = "every setting";
    every.numbers = {{0, 4}, {1, 1}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 1}, {7, 1}};
    every.texts = {{1, "USB:"}};
    Put("printer_file", "every.pcl", every.Bytes());
    ProjectWriter::PrinterFile wide;
    wide.numbers = {{2, 400}, {3, 400}, {4, -5}};
    wide.texts = {{1, "LPT1:"}};
    Put("printer_file", "wide.pcl", wide.Bytes());
    const std::string rejected = "#D0# <1>\r\n#X1#<5>\r\n";
    Put("printer_file", "rejected.pcl", Bytes(rejected.begin(), rejected.end()));
}

} // namespace

// A recipe's reference file in each version and a table over it.
void WriteRecipeFiles()
{
    ProjectWriter::RecipeReference ref;
    ref.name = "Batch";
    ref.entryCount = 4;
    const auto element = [](const char* name, std::int32_t tag, std::uint32_t width, bool right, std::uint8_t key) {
        ProjectWriter::RecipeElement e;
        e.name = name;
        e.tagId = tag;
        e.width = width;
        e.rightAligned = right;
        e.key[0] = key;
        return e;
    };
    ref.elements = {element("Speed", 0x7F000001, 6, true, 1), element("Temp", 0x7F000002, 14, true, 2),
                    element("Name", 0x7F000003, 20, false, 3)};
    for (const std::uint32_t version : {5u, 6u, 7u}) {
        ref.version = version;
        Put("recipe_reference", "batch" + std::to_string(version) + ".ref", ProjectWriter::BuildRecipeReference(ref));
    }
    Put("recipe_table", "batch.tab",
        ProjectWriter::BuildRecipeTable(ref, {{false, "Morning", {"10", "1.2500000e+01", "Alpha"}},
                                              {true, "Locked", {"-3", "-2.5000000e+00", "Beta"}}}));
}

// Byte code of each group (input byte 0 = 0, then the code) and a project file with a table of
// two scripts, an external number and a call record (input byte 0 = 1, then the file).
void WriteScriptSeeds()
{
    using ProjectWriter::ScriptAssembler;
    ScriptAssembler loop;
    const ScriptAssembler::Label top = loop.NewLabel();
    loop.Mark(top).Increment(4).Assign(1, 1, 17).Tag(4).Signed(10).IfZeroJump(1, top).End();
    ScriptAssembler mixed;
    mixed.Assign(3, 1, 70).Tag(11).Assign(5, 1, 62).Tag(5).Signed(4).Command(2, 13).Tag(2).Byte(40);
    mixed.Command(2, 22).Tag(7).Quad(0x0F0F).Command(6, 12).Tag(12).Command(5, 0).Word(5).Byte(0).Byte(10).Word(4).Long(1);
    mixed.Byte(1).Word(0).ChangeScreenByTag(4).CallScript(2, 0).Command(3, 1).Word(0).Word(1).End();
    for (const auto& [name, code] : {std::pair{"loop", loop.Code()}, std::pair{"mixed", mixed.Code()}}) {
        Bytes input{0};
        input.insert(input.end(), code.begin(), code.end());
        Put("script_code", name, input);
    }
    ProjectWriter::ScriptTableDefinition table;
    table.scripts.push_back({1, mixed.Code(), {1, 2}, {3}, {1}});
    table.scripts.push_back({1, loop.Code(), {}, {}, {}});
    table.externalNumbers.push_back({1, 7});
    table.calls.push_back({1, 1, {{4, 5, true}}});
    ProjectWriter::ProjectFile file;
    ProjectWriter::AddScriptTable(file, table);
    Bytes input{1};
    const Bytes bytes = file.Build();
    input.insert(input.end(), bytes.begin(), bytes.end());
    Put("script_code", "table", input);

    // Every trigger kind once over the fuzzer's tags 1-4, with a script and a screen action.
    ProjectWriter::TriggerTableDefinition triggers;
    triggers.keepLoadedLimit = 5;
    triggers.keepTime = 10;
    triggers.actions = {ProjectWriter::TriggerActionEntry::Script(0), ProjectWriter::TriggerActionEntry::Screen(2),
                        {1, 0}};
    const std::vector<std::uint32_t> time = {4, 2, 2, 1, 2, 2026};
    const std::vector<std::vector<std::uint8_t>> extras = {
        {}, ProjectWriter::CompareRecord(3, 1, 5), ProjectWriter::RangeRecord(1, 0, 10, false, true),
        ProjectWriter::RangeRecord(3, 0, 1), ProjectWriter::WordsRecord({3}), ProjectWriter::WordsRecord({1}), {},
        ProjectWriter::WordsRecord({3}), ProjectWriter::WordsRecord(time), ProjectWriter::WordsRecord(time),
        ProjectWriter::WordsRecord({0x7F, 10, 0, 0}), ProjectWriter::WordsRecord({4, 2, 2, 1}),
        ProjectWriter::WordsRecord({15}), ProjectWriter::WordsRecord({4}), ProjectWriter::WordsRecord({10, 0, 0, 31, 0xFFF}),
        ProjectWriter::WordsRecord({2, 2, 1, 4, 2}), ProjectWriter::WordsRecord({2, 10, 0, 0}),
        ProjectWriter::WordsRecord({4, 2, 2, 1}), ProjectWriter::WordsRecord({10, 0, 0, 29, 2}),
        ProjectWriter::WordsRecord({2, 2, 1, 4, 2})};
    for (std::uint32_t kind = 0; kind < extras.size(); ++kind) {
        triggers.triggers.push_back({kind, static_cast<std::uint8_t>(kind % 2 == 0 ? 0x01 : 0x05), kind % 3, {0, 1, 2, 9},
                                     extras[kind]});
    }
    for (std::uint32_t kind = 20; kind <= 24; ++kind) {
        triggers.triggers.push_back({kind, 0, 0, {0}, {}});
    }
    ProjectWriter::ProjectFile triggerFile;
    ProjectWriter::AddScriptTable(triggerFile, table);
    ProjectWriter::AddTriggerTable(triggerFile, triggers);
    Put("event_triggers", "every_kind", triggerFile.Build());
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <seeds folder>\n");
        return 1;
    }
    try {
        g_seeds = argv[1];
        const fs::path scratch = Fuzz::ScratchFolder() / "seeds";
        fs::create_directories(scratch);
        WriteProjects(scratch);
        WriteGatewayProject();
        WriteProjectSections();
        WriteRecipeFiles();
        WriteModelSections();
        WriteScreenFiles();
        WriteAppState();
        WriteGraphBlocks();
        WriteTrendArchives(scratch);
        Fuzz::WritePictureSeeds([](const std::string& fuzzer, const std::string& name, const Bytes& bytes) {
            Put(fuzzer, name, bytes);
        });
        WriteLanguageFiles(scratch);
        WriteRemoteControlScripts();
        WriteModbusScripts();
        WriteUserLogSeeds();
        WriteScriptSeeds();
        WriteFlashHistorySeeds();
        WritePrinterFiles();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
