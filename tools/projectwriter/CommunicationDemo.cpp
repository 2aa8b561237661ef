#include "tools/projectwriter/CommunicationDemo.h"

#include "tools/projectwriter/ProjectFolder.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace ProjectWriter {

namespace {

class Builder {
public:
    explicit Builder(ProjectFolder& project) : m_project(project)
    {
        m_strings->Add(""); // address string 0: no address text
    }

    NumericAddress At(std::int16_t first, std::uint16_t offset, std::int16_t bit = -1) const
    {
        NumericAddress address;
        address.first = first;
        address.second = -1;
        address.third = bit;
        address.fourth = offset;
        return address;
    }

    // The name's text id; the name also becomes a node of the tag name tree, which gives the
    // next tag defined its path name (the user action log shows it).
    std::uint32_t Name(const std::string& name)
    {
        const std::uint32_t id = m_nextNameId++;
        m_project.TagNames().Set(id, name);
        m_lastNameNode = NameNode(0, id);
        return id;
    }

    // A node of the tag name tree without a parent: its number (an array element's index) and
    // its name's text id.
    std::uint32_t NameNode(std::uint32_t number, std::uint32_t nameId)
    {
        for (const std::uint32_t word : {number, nameId, 0xFFFFFFFFu}) {
            for (int i = 0; i < 4; ++i) {
                m_nameTree.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
            }
        }
        return m_nameNodes++;
    }

    TagDefinitionRecord Fields(std::uint32_t record, std::uint32_t element = 0) const
    {
        TagDefinitionRecord fields;
        fields.commRecordIndex = record;
        fields.elementIndex = element;
        fields.nameNode = m_lastNameNode;
        return fields;
    }

    template <class T>
    void Numeric(const std::string& name, const NumericAddress& address, T initial = T{})
    {
        NumericDefinition<T> numeric;
        numeric.initial = initial;
        Numeric(name, address, numeric);
    }

    template <class T>
    void Numeric(const std::string& name, const NumericAddress& address, const NumericDefinition<T>& numeric,
                 std::uint8_t flags = CommFlag::ReadWrite)
    {
        const auto record = m_records->AddSimple(0, address, flags, 0, Name(name));
        m_definitions.AddNumeric(numeric, Fields(record));
        Remember(name);
    }

    void Bool(const std::string& name, const NumericAddress& address)
    {
        const auto record = m_records->AddSimple(0, address, CommFlag::ReadWrite, 0, Name(name));
        m_definitions.AddBool(false, Fields(record));
        Remember(name);
    }

    void Alarm(const std::string& name, const NumericAddress& address, const AlarmDefinition& alarm)
    {
        const auto record = m_records->AddSimple(0, address, CommFlag::ReadWrite, 0, Name(name));
        m_definitions.AddBit(alarm.ToBit(), Fields(record));
        Remember(name);
    }

    void Text(const std::string& name, const NumericAddress& address, std::uint16_t maxLength)
    {
        StringDefinition text;
        text.maxLength = maxLength;
        const auto record = m_records->AddSimple(0, address, CommFlag::ReadWrite, 0, Name(name));
        m_definitions.AddString(text, Fields(record));
        Remember(name);
    }

    void Duration(const std::string& name, const NumericAddress& address)
    {
        const auto record = m_records->AddSimple(0, address, CommFlag::ReadWrite, 0, Name(name));
        m_definitions.AddDuration(Fields(record));
        Remember(name);
    }

    // Each element is named as the project names an array's elements: a node with the array's
    // name and the element's index, and the definition marked as an array element, so its path
    // name is "<name>[<index>]".
    void Int16Array(const std::string& name, const NumericAddress& address, std::uint16_t count)
    {
        const std::uint32_t nameId = Name(name);
        const auto record = m_records->AddArray(0, address, count, CommFlag::ReadWrite, 0, nameId);
        for (std::uint16_t i = 0; i < count; ++i) {
            TagDefinitionRecord element = Fields(record, i);
            element.attributes |= 0x01; // an array element
            element.nameNode = NameNode(i, nameId);
            m_definitions.AddNumeric(NumericDefinition<std::int16_t>{}, element);
            Remember(name + "[" + std::to_string(i) + "]");
        }
    }

    // The system value that shows the name of communication n (text, ids 48 to 55).
    void CommunicationName(std::uint8_t communication)
    {
        constexpr std::uint8_t kTextSystemValue = 0x22;
        constexpr std::uint8_t kFirstCommunicationName = 48;
        m_definitions.AddSystemValue(kTextSystemValue, static_cast<std::uint8_t>(kFirstCommunicationName + communication));
    }

    // A system value that screens show by name.
    void SystemValue(const std::string& name, std::uint8_t type, std::uint8_t id)
    {
        m_definitions.AddSystemValue(type, id);
        Remember(name);
    }

    CommunicationProjectTags Finish(const std::string& commIni)
    {
        m_project.File().Header().PutU8(CommunicationSlot::CommunicationCountOffset, 1);
        m_project.File().SetSection(CommunicationSlot::TagDefinitions,
                                    std::make_shared<RawSection>(m_definitions.GetBytes(), m_definitions.GetCount()));
        m_project.File().SetSection(CommunicationSlot::TagCommRecords, m_records);
        m_project.File().SetSection(CommunicationSlot::GatewayPairs, std::make_shared<GatewayPairSection>());
        m_project.File().SetSection(CommunicationSlot::AddressStrings, m_strings);
        m_project.File().SetSection(Layout::Slot::TagNameTree, std::make_shared<RawSection>(m_nameTree, m_nameNodes));
        m_project.SetCommIniText(commIni);
        return m_tags;
    }

    std::uint32_t Id(const std::string& name) const { return m_tags.tagIds.at(name); }

private:
    void Remember(const std::string& name) { m_tags.tagIds[name] = m_definitions.GetCount() - 1; }

    ProjectFolder& m_project;
    TagDefinitionWriter m_definitions;
    std::shared_ptr<TagCommRecordSection> m_records = std::make_shared<TagCommRecordSection>();
    std::shared_ptr<AddressStringSection> m_strings = std::make_shared<AddressStringSection>();
    CommunicationProjectTags m_tags;
    std::uint32_t m_nextNameId = 0x00C00000;
    std::vector<std::uint8_t> m_nameTree;
    std::uint32_t m_nameNodes = 0;
    std::uint32_t m_lastNameNode = 0xFFFFFFFF;
};

// Minimum, low limit, high limit and maximum as constants.
template <class T>
NumericDefinition<T> WithLimits(T minimum, T low, T high, T maximum)
{
    NumericDefinition<T> numeric;
    numeric.useDefaults = false;
    numeric.minimum = LimitSpec<T>::Constant(minimum);
    numeric.low = LimitSpec<T>::Constant(low);
    numeric.high = LimitSpec<T>::Constant(high);
    numeric.maximum = LimitSpec<T>::Constant(maximum);
    return numeric;
}

} // namespace

CommunicationProjectTags AddDemoCommunication(ProjectFolder& project, bool levelSetpoint)
{
    // Simulated PLC, area "M" (0), little-endian:
    //   M:0.0 bool   M:2 int16   M:4 uint16   M:8 int32   M:12 float   M:16 double
    //   M:24 text of 20 bytes (zero-terminated)   M:48 duration (ms)   M:64 int16[4]
    //   M:72 int16 with limits, when asked for: entered 0 to 100, above 90 shown as too high
    // Bar graphs and gauges: the tank level (0 to 100, limits 10 and 90) and the pressure (0 to
    // 10, limits 2 and 8) move by themselves along a triangle over 40 s and 24 s, so that the
    // demo's bar graph and gauge cross their limits.
    //   M:400 int32 product index of the list box   M:404 int32 product index of the dropdown
    Builder builder(project);
    builder.Bool("Motor running", builder.At(0, 0, 0));
    builder.Numeric("Tank level", builder.At(0, 2), WithLimits<std::int16_t>(0, 10, 90, 100));
    if (levelSetpoint) {
        // The demo's values that an operator types have the limits a plant engineer would set,
        // which the keyboard shows: the conveyor runs at up to 200 m/min, the counter counts up to
        // 999999 pieces, and the oven is set between -50 and 250 degrees Celsius (-58 to 482
        // Fahrenheit), the range its trend's percent axis spans.
        builder.Numeric("Conveyor speed", builder.At(0, 4), WithLimits<std::uint16_t>(0, 0, 200, 200));
        builder.Numeric("Piece counter", builder.At(0, 8), WithLimits<std::int32_t>(0, 0, 999999, 999999));
        builder.Numeric("Temperature", builder.At(0, 12), WithLimits<float>(-50, -50, 250, 250));
    } else {
        builder.Numeric<std::uint16_t>("Conveyor speed", builder.At(0, 4));
        builder.Numeric<std::int32_t>("Piece counter", builder.At(0, 8));
        builder.Numeric<float>("Temperature", builder.At(0, 12));
    }
    builder.Numeric("Pressure", builder.At(0, 16), WithLimits<double>(0, 2, 8, 10));
    builder.Text("Batch name", builder.At(0, 24), 20);
    builder.Duration("Run time", builder.At(0, 48));
    builder.Int16Array("Recipe values", builder.At(0, 64), 4);
    if (levelSetpoint) {
        NumericDefinition<std::int16_t> setpoint;
        setpoint.useDefaults = false;
        setpoint.minimum = LimitSpec<std::int16_t>::Constant(0);
        setpoint.low = LimitSpec<std::int16_t>::Constant(0);
        setpoint.high = LimitSpec<std::int16_t>::Constant(90);
        setpoint.maximum = LimitSpec<std::int16_t>::Constant(100);
        builder.Numeric("Level setpoint", builder.At(0, 72), setpoint);
        // Scripts: the start time of a batch as text, and how often the Tanks screen was shown.
        builder.Text("Batch start time", builder.At(0, 800), 24);
        builder.Numeric<std::int32_t>("Tanks shown", builder.At(0, 840));
        // Event triggers: the seconds the panel runs, the tank level warning, the last full hour.
        builder.Numeric("Seconds running", builder.At(0, 1100),
                        WithLimits<std::int32_t>(0, 0, std::numeric_limits<std::int32_t>::max(),
                                                 std::numeric_limits<std::int32_t>::max()));
        builder.Bool("Level warning", builder.At(0, 1104, 0));
        builder.Text("Last full hour", builder.At(0, 1110), 24);
    }
    if (levelSetpoint) {
        // Recipes: the entry of the recipe "Batch" that went to the PLC last (M:700).
        builder.Numeric<std::uint16_t>("Recipe entry", builder.At(0, 700));
        // Scripts: whether an entry of "Batch" was loaded since the script last asked (M:702.0).
        builder.Bool("Recipe loaded", builder.At(0, 702, 0));
        // List controls: the product chosen in the Settings screen's list box and in its dropdown.
        builder.Numeric<std::int32_t>("Product index", builder.At(0, 400));
        builder.Numeric<std::int32_t>("Product choice", builder.At(0, 404));
        // Parameter list: the text its filter searches for.
        builder.Text("Parameter search", builder.At(0, 1200), 20);
    }
    if (levelSetpoint) {
        // Alarms: three bit alarms (consecutive tags, as the alarm index requires) at M:200.0-2,
        // and the bool the alarms set while one waits for the operator at M:201.0. Alarm texts
        // 210-212 of the language file's "error" section.
        AlarmDefinition level;
        level.textId = 210;
        level.number = 1;
        level.linkedTagId = builder.Id("Tank level");
        level.logged = true;
        level.acknowledgement = true;
        level.persistent = true;
        level.valueFormatted = true;
        level.severity = 0;
        builder.Alarm("Tank level high", builder.At(0, 200, 0), level);
        AlarmDefinition warning;
        warning.textId = 211;
        warning.number = 2;
        warning.persistent = true;
        warning.severity = 1;
        builder.Alarm("Conveyor slow", builder.At(0, 200, 1), warning);
        AlarmDefinition message;
        message.textId = 212;
        message.number = 3;
        message.persistent = true;
        message.severity = 2;
        builder.Alarm("Batch finished", builder.At(0, 200, 2), message);
        builder.Bool("Alarm pending", builder.At(0, 201, 0));
    }
    builder.CommunicationName(0);
    // Trends: the interval of the motor's graph block, in seconds (M:600). Only the demo itself
    // (the project with the level setpoint) has it, so that the layout the other users of these
    // tags rely on stays as it was.
    if (levelSetpoint) {
        builder.Numeric<std::uint16_t>("Motor trend interval", builder.At(0, 600), std::uint16_t{1});
    }
    if (levelSetpoint) {
        // Printing: the printing marker, the selected printer and the printer with its port.
        builder.SystemValue("Printing", 0x21, 128);
        builder.SystemValue("Printer name", 0x22, 135);
        builder.SystemValue("Printer port", 0x22, 136);
        // User management: the login's name and password entries (M:1000, M:1024), the logged-in
        // user and group (M:1060, M:1082) and the state of the group "Operators" (M:1090.0).
        builder.Text("Login name", builder.At(0, 1000), 20);
        builder.Text("Login password", builder.At(0, 1024), 32);
        builder.Text("Current user", builder.At(0, 1060), 20);
        builder.Numeric<std::int32_t>("Current group", builder.At(0, 1082));
        builder.Bool("Operators logged in", builder.At(0, 1090, 0));
        // Trends: the range of the tank trend's level axis (M:610, M:612). The panel holds it and
        // hands it to the PLC, so it starts at 0 to 100 rather than at what the PLC's memory holds.
        NumericDefinition<std::int16_t> axisEnd;
        builder.Numeric("Level axis minimum", builder.At(0, 610), axisEnd, CommFlag::Write);
        axisEnd.initial = 100;
        builder.Numeric("Level axis maximum", builder.At(0, 612), axisEnd, CommFlag::Write);
    }
    if (levelSetpoint) {
        // The Special screen: the panel's clock read into six words (M:1300-1310) and set again
        // an hour on or back, and a note typed on the text keyboard (M:1320).
        const std::pair<const char*, std::uint16_t> clock[] = {{"Clock hour", 1300},  {"Clock minute", 1302},
                                                               {"Clock second", 1304}, {"Clock day", 1306},
                                                               {"Clock month", 1308},  {"Clock year", 1310}};
        for (const auto& [name, offset] : clock) {
            builder.Numeric<std::uint16_t>(name, builder.At(0, offset));
        }
        builder.Text("Note", builder.At(0, 1320), 24);
        // The password of the demo's user "shift", which the PLC holds (M:1140).
        builder.Text("Shift password", builder.At(0, 1140), 16);
        // The pressure the operator asks for (M:1160), apart from the measured one that the
        // simulation moves.
        builder.Numeric("Pressure setpoint", builder.At(0, 1160), WithLimits<double>(0, 2, 8, 10));
        // Trends: the tank level and the temperature where the tank trend's ruler stands (M:1500,
        // M:1504), written by the trend.
        builder.Numeric<float>("Ruler level", builder.At(0, 1500));
        builder.Numeric<float>("Ruler temperature", builder.At(0, 1504));
    }
    CommIniWriter ini;
    ini.Sim(0, "Simulated PLC", "M:4096")
        .Set(0, "DefaultPollMs", "200")
        .Set(0, "Triangle", "M:2:int16:0:100:40000;M:16:double:0:10:24000");
    if (levelSetpoint) {
        // Kind 1 with option 4: the runtime publishes the alarm indicators every second.
        ini.Set(0, "Kind", "1").Set(0, "Options", "4");
    }
    return builder.Finish(ini.Text());
}

CommunicationProjectTags AddModbusCommunication(ProjectFolder& project, const std::string& host, unsigned port)
{
    // Unit 1: HR 0 int16, HR 1 uint16, HR 10 float (high word first), IR 5 uint16, CO 3 bool,
    // HR 20 text.
    Builder builder(project);
    builder.Numeric<std::int16_t>("Counter", builder.At(4, 0));
    builder.Numeric<std::uint16_t>("Setpoint", builder.At(4, 1));
    builder.Numeric<float>("Flow", builder.At(4, 10));
    builder.Numeric<std::uint16_t>("Status", builder.At(3, 5));
    builder.Bool("Pump", builder.At(0, 3));
    // HR 20-27: a text of up to 16 bytes, typed on the start screen.
    builder.Text("Batch name", builder.At(4, 20), 16);
    builder.CommunicationName(0);
    CommIniWriter ini;
    ini.ModbusTcp(0, "Modbus PLC", host, port)
        .Set(0, "ResponseTimeoutMs", "1000")
        .Set(0, "DefaultPollMs", "200")
        .Set(0, "StartupErrorDisableTime", "5");
    return builder.Finish(ini.Text());
}

CommunicationProjectTags AddPlantCommunication(ProjectFolder& project, unsigned tagCount)
{
    Builder builder(project);
    std::string triangles;
    for (unsigned i = 0; i < tagCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Tag %04u", i);
        const auto offset = static_cast<std::uint16_t>(2 * i);
        builder.Numeric<std::int16_t>(name, builder.At(0, offset));
        if (i < 10) {
            triangles += (triangles.empty() ? "" : ";") + std::string("M:") + std::to_string(offset) + ":int16:0:1000:" +
                         std::to_string(10000 + 1000 * i);
        }
    }
    builder.CommunicationName(0);
    CommIniWriter ini;
    const unsigned areaBytes = std::max(4096u, 2 * tagCount);
    ini.Sim(0, "Plant PLC", "M:" + std::to_string(areaBytes)).Set(0, "DefaultPollMs", "200");
    if (!triangles.empty()) {
        ini.Set(0, "Triangle", triangles);
    }
    return builder.Finish(ini.Text());
}

} // namespace ProjectWriter
