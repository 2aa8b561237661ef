#include "tools/projectwriter/CommunicationDemo.h"

#include "tools/projectwriter/ProjectFolder.h"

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

    std::uint32_t Name(const std::string& name)
    {
        const std::uint32_t id = m_nextNameId++;
        m_project.TagNames().Set(id, name);
        return id;
    }

    TagDefinitionRecord Fields(std::uint32_t record, std::uint32_t element = 0) const
    {
        TagDefinitionRecord fields;
        fields.commRecordIndex = record;
        fields.elementIndex = element;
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
    void Numeric(const std::string& name, const NumericAddress& address, const NumericDefinition<T>& numeric)
    {
        const auto record = m_records->AddSimple(0, address, CommFlag::ReadWrite, 0, Name(name));
        m_definitions.AddNumeric(numeric, Fields(record));
        Remember(name);
    }

    void Bool(const std::string& name, const NumericAddress& address)
    {
        const auto record = m_records->AddSimple(0, address, CommFlag::ReadWrite, 0, Name(name));
        m_definitions.AddBool(false, Fields(record));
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

    void Int16Array(const std::string& name, const NumericAddress& address, std::uint16_t count)
    {
        const auto record = m_records->AddArray(0, address, count, CommFlag::ReadWrite, 0, Name(name));
        for (std::uint16_t i = 0; i < count; ++i) {
            m_definitions.AddNumeric(NumericDefinition<std::int16_t>{}, Fields(record, i));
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
        m_project.SetCommIniText(commIni);
        return m_tags;
    }

private:
    void Remember(const std::string& name) { m_tags.tagIds[name] = m_definitions.GetCount() - 1; }

    ProjectFolder& m_project;
    TagDefinitionWriter m_definitions;
    std::shared_ptr<TagCommRecordSection> m_records = std::make_shared<TagCommRecordSection>();
    std::shared_ptr<AddressStringSection> m_strings = std::make_shared<AddressStringSection>();
    CommunicationProjectTags m_tags;
    std::uint32_t m_nextNameId = 0x00C00000;
};

} // namespace

CommunicationProjectTags AddDemoCommunication(ProjectFolder& project, bool levelSetpoint)
{
    // Simulated PLC, area "M" (0), little-endian:
    //   M:0.0 bool   M:2 int16   M:4 uint16   M:8 int32   M:12 float   M:16 double
    //   M:24 text of 20 bytes (zero-terminated)   M:48 duration (ms)   M:64 int16[4]
    //   M:72 int16 with limits, when asked for: entered 0 to 100, above 90 shown as too high
    Builder builder(project);
    builder.Bool("Motor running", builder.At(0, 0, 0));
    builder.Numeric<std::int16_t>("Tank level", builder.At(0, 2));
    builder.Numeric<std::uint16_t>("Conveyor speed", builder.At(0, 4));
    builder.Numeric<std::int32_t>("Piece counter", builder.At(0, 8));
    builder.Numeric<float>("Temperature", builder.At(0, 12));
    builder.Numeric<double>("Pressure", builder.At(0, 16));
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
    }
    builder.CommunicationName(0);
    // Printing: the printing marker, the selected printer and the printer with its port.
    builder.SystemValue("Printing", 0x21, 128);
    builder.SystemValue("Printer name", 0x22, 135);
    builder.SystemValue("Printer port", 0x22, 136);
    CommIniWriter ini;
    ini.Sim(0, "Simulated PLC", "M:4096").Set(0, "DefaultPollMs", "200");
    return builder.Finish(ini.Text());
}

CommunicationProjectTags AddModbusCommunication(ProjectFolder& project, const std::string& host, unsigned port)
{
    // Unit 1: HR 0 int16, HR 1 uint16, HR 10 float (high word first), IR 5 uint16, CO 3 bool.
    Builder builder(project);
    builder.Numeric<std::int16_t>("Counter", builder.At(4, 0));
    builder.Numeric<std::uint16_t>("Setpoint", builder.At(4, 1));
    builder.Numeric<float>("Flow", builder.At(4, 10));
    builder.Numeric<std::uint16_t>("Status", builder.At(3, 5));
    builder.Bool("Pump", builder.At(0, 3));
    builder.CommunicationName(0);
    CommIniWriter ini;
    ini.ModbusTcp(0, "Modbus PLC", host, port)
        .Set(0, "ResponseTimeoutMs", "1000")
        .Set(0, "DefaultPollMs", "200")
        .Set(0, "StartupErrorDisableTime", "5");
    return builder.Finish(ini.Text());
}

} // namespace ProjectWriter
